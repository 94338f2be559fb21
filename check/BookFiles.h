// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The files of one book as its movies name them: looked for in the book's folder and in its page
// material's "contents" folder (where the viewer looks for pop-ups and loaded movies), without regard to
// letter case as the viewer looks them up, noting a name found in another case and a folder holding a
// name twice in different cases.
class BookFiles {
public:
    explicit BookFiles(const QString& executablePath);

    struct Resolved {
        QString native; // where it lies; empty when not there
        bool exists = false;
        bool caseDiffers = false; // found only in another letter case
        bool clash = false;       // its folder holds it more than once, in different cases
    };

    QString folder() const { return folder_; }
    QString pageVariableFile() const;
    Resolved resolve(const QString& name);
    // The movies of the page material, relative to the book's folder, at most kMaxPageMaterial.
    QStringList pageMaterialMovies() const;

    static constexpr int kMaxPageMaterial = 2000;

    // Whether a constant string of a script reads as the name of a book's file: a relative path whose
    // name has one of the extensions books use, no address scheme and no command separators.
    static bool looksLikeFile(const QString& text);

private:
    bool clashes(const QString& native);

    QString executablePath_;
    QString folder_;
    QString bookName_;
    QHash<QString, QStringList> listings_;
};
