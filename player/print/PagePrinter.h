// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <functional>
#include <memory>

class QPrintDialog;
class QPrinter;
class QWidget;

// The printing of a window's movie: the system's print dialog over the window, then the pages (pictures
// of what the movie prints) on the printer the reader chose, each scaled to fit the printable part of the
// sheet, its aspect kept, centred. What goes wrong is said to the reader in a message over the window.
// Nothing here waits in an event loop of its own: the window, its movie and the printer may all go while
// the dialog or a message is open, and they go with the window.
class PagePrinter {
public:
    PagePrinter();
    ~PagePrinter();
    PagePrinter(const PagePrinter&) = delete;
    PagePrinter& operator=(const PagePrinter&) = delete;

    // Shows the print dialog over `window` (modal to it; the movie plays on) and keeps the printer chosen;
    // done(true) once the reader chose Print, done(false) when the reader cancels or there is no printer
    // (which is said). done is never called once the dialog went with its window or with this printer.
    void choose(QWidget* window, std::function<void(bool)> done);
    bool chosen() const { return chosen_; }
    // The dialog is open.
    bool choosing() const;
    // Closes the dialog unanswered.
    void abandon();

    // The printable part of the sheet in inches: that of the printer chosen, else of an A4 sheet with
    // Qt's default margins, for pictures taken before the dialog.
    QSizeF printableInches() const;
    // The paper chosen, as a movie's PrintJob gives it (points, "portrait" or "landscape"), with the
    // printable part in inches and the resolution the pages are taken at.
    QJsonObject paper() const;

    // Prints the pages as one job on the printer chosen; false (said to the reader) when it fails.
    // problem(): why, in the log's words. A null image leaves its sheet empty.
    // Each page is a picture file (PNG), decoded just before its sheet, so that a job of many pages holds
    // one picture at a time.
    bool print(const QList<QByteArray>& pages, QWidget* window, const QString& jobName);
    QString problem() const { return problem_; }
    QString printerName() const;

    // The resolution the pictures of the pages are taken at, in dots per inch of the sheet.
    static constexpr int kPictureDpi = 200;

private:
    std::unique_ptr<QPrinter> printer_;
    QPointer<QPrintDialog> dialog_;
    bool chosen_ = false;
    QString problem_;
};
