// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

class Dialogs;
class Environment;
class Registry;
class Shell;

// The commands that open files outside the viewer: a PDF of the book in the PDF reader at a page, a
// program of the application folder with one argument, and any file in its registered program. Nothing
// goes back to the content; the few failures the reader is told of are message boxes.
class DocumentOpening {
public:
    DocumentOpening(Environment& environment, Dialogs& dialogs, Shell& shell, Registry& registry);

    // The argument string exactly as the content sent it: open parameters "@@@" PDF path.
    void RunPDF(const QString& args);
    // The parameter text: program of the application folder "@@@" its argument.
    void startBookProgram(const QString& parameters);
    // The whole argument string: file, or file "@@@" first parameter "@@@" second parameter.
    void openFile(const QString& args);

    // The reader program the registry or the program-files folder names; nullopt when none does.
    std::optional<QString> findAcrobatReader() const;
    // The option that makes a known desktop PDF viewer open at the page of the open parameters
    // ("page=N"); empty when the viewer or the page is unknown.
    static QString pageOption(const QString& viewer, const QString& openParameters);

    static QString quoteIfBlank(const QString& path);
    // What the reader is told when the book lacks the PDF it links to; document as the content sent it.
    static QString missingDocumentMessage(const QString& document);

private:
    QString applicationFolder() const; // without a trailing separator
    void openWithDesktopViewer(const QString& openParameters, const QString& document, const QString& pdf);

    Environment& environment_;
    Dialogs& dialogs_;
    Shell& shell_;
    Registry& registry_;
};
