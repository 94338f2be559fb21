// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class Drives;

// The reader's shelf: the books on the removable drives and discs mounted now, and the books opened
// before, with what the shelf window shows of each. Books are named by the path that stands in for their
// executable (see booklocation), so a book opened from the shelf is opened as if by that path.
//
// The list of books opened before is a small JSON file, replaced whole on every change; one that does not
// read as such a list is moved aside and the shelf starts empty. The picture of a book as the reader left
// it is a file of its own in a picture folder (a cache: losing it loses nothing but the picture).
class Bookshelf {
public:
    enum class Picture {
        Left,      // the page as the reader left it
        FirstPage, // a page image of the book's page material
        None,
    };

    struct Book {
        QString path;          // the book's stand-in executable path
        QString title;         // the page variables' title, else the book's name
        QString folder;        // where the book lies, native
        bool available = true; // its start movie is there now
        bool onDrive = false;  // on a removable drive or disc (mounted now, or when it was last seen)
        bool openedBefore = false;
        QString picture; // the picture file to show; empty for none
        Picture pictureKind = Picture::None;
    };

    // At most this many books are kept on the list; the ones opened longest ago go first.
    static constexpr int kMaxListed = 50;

    Bookshelf(QString listFile, QString pictureFolder, Drives& drives);

    // The list file and picture folder of the reader's account ($XDG_CONFIG_HOME/qorv/shelf.json,
    // $XDG_CACHE_HOME/qorv/shelf).
    static QString defaultListFile();
    static QString defaultPictureFolder();

    // Reads the list. A list that cannot be read as one is renamed to "<file>.damaged" (over an older one)
    // and the shelf starts empty; the answer is then the new name, and empty otherwise.
    QString load();
    bool isLoaded() const { return loaded_; }

    // What the shelf shows now, in its order: the books on the drives mounted now (those opened before
    // first, the last opened first, then the rest by title), then the other books opened before (the last
    // first), then the books seen on a drive since the shelf opened that are gone with it.
    QList<Book> books();

    // The mount points of the removable drives now and which listed books are there: what books() depends
    // on besides the list, to tell cheaply whether the shelf must be shown again.
    QString state();

    // Puts the book first on the list and writes the list; false when it could not be written.
    bool remember(const QString& path);
    // Takes the book off the list, with its picture.
    bool forget(const QString& path);
    bool clear();

    // Where the picture of the book as the reader left it is kept.
    QString pictureFile(const QString& path) const;
    // Writes the picture's encoded bytes (PNG) so that a cut-off write leaves the old one.
    bool savePicture(const QString& path, const QByteArray& png);

    // The book's title from its page variables ("%26" stands for "&"), else the book's name.
    static QString titleOf(const QString& path);
    // The first page image of the book's page material (its "contents" folder first), if it has one.
    static QString firstPageImage(const QString& path);

private:
    struct Entry {
        QString path;
        QString title;
        qint64 opened = 0; // milliseconds since the epoch
    };

    // False when the bytes are not a whole list.
    static bool readList(const QByteArray& bytes, QList<Entry>& entries);
    bool save();
    QStringList booksOnDrive(const QString& root);
    Book describe(const QString& path, bool onDrive) const;
    const Entry* entry(const QString& path) const;

    QString listFile_;
    QString pictureFolder_;
    Drives& drives_;
    bool loaded_ = false;
    QList<Entry> entries_;                // the last opened first
    QHash<QString, QStringList> scanned_; // the books found on each drive root, while it stays mounted
    QStringList seenOnDrives_;            // every book found on a drive since the shelf opened
};
