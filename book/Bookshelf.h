// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class Drives;
class ShelfLook;

// The reader's shelf: the books on the removable drives and discs mounted now, and the books opened
// before, with what the shelf window shows of each. Books are named by the path that stands in for their
// executable (see booklocation), so a book opened from the shelf is opened as if by that path.
//
// The list of books opened before is a small JSON file, replaced whole on every change. Several viewers
// may run at once: each change takes a lock beside the list, reads the list again, applies the change to
// what is there and writes it whole, so one viewer's books are never written over by another's. A list
// that reads but is no such list is moved aside; one that cannot be read at all (a permission, an I/O
// error) is left as it is and never written over. Titles and paths are bounded when they are written, so
// the list stays small enough to be read back. The picture of a book as the reader left it is a file of
// its own in a picture folder (a cache: losing it loses nothing but the picture).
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
        bool looked = true; // false while its drive has not answered yet: only the list's word is known
        QString picture;    // the picture file to show; empty for none
        Picture pictureKind = Picture::None;
        QVariant shown; // what the window made of the picture, off its own thread (see ShelfWatch)
    };

    // A book on the list, as the list holds it.
    struct Listed {
        QString path;
        QString title;
    };

    // At most this many books are kept on the list; the ones opened longest ago go first.
    static constexpr int kMaxListed = 50;
    // A title is kept to this many characters (a longer one ends with "…"); a path longer than this many
    // bytes (Linux's PATH_MAX) names no file and does not go on the list.
    static constexpr int kMaxTitleChars = 200;
    static constexpr int kMaxPathBytes = 4096;
    // The list is never written larger than this (the books opened longest ago go first if it would be).
    static constexpr qint64 kMaxListBytes = qint64(1024) * 1024;
    // A list up to this size is read (older viewers kept titles whole); a larger file is no list.
    static constexpr qint64 kMaxReadBytes = qint64(16) * 1024 * 1024;
    // How long a change waits for another viewer that is writing the list.
    static constexpr int kLockWaitMs = 5000;

    Bookshelf(QString listFile, QString pictureFolder, Drives& drives);
    ~Bookshelf();
    Bookshelf(const Bookshelf&) = delete;
    Bookshelf& operator=(const Bookshelf&) = delete;

    // The list file and picture folder of the reader's account ($XDG_CONFIG_HOME/qorv/shelf.json,
    // $XDG_CACHE_HOME/qorv/shelf).
    static QString defaultListFile();
    static QString defaultPictureFolder();

    // Reads the list. A file that was read but is not a list is renamed to "<file>.damaged" (over an older
    // one) and the shelf starts empty; the answer is then the new name, and empty otherwise. A file that
    // cannot be opened or read is left where it is: the shelf starts empty and canRead() is false.
    QString load();
    bool isLoaded() const { return loaded_; }
    bool canRead() const { return readable_; }

    // The books on the list, the last opened first, as last read or written. No drive is looked at.
    QList<Listed> listed() const;
    QString pictureFolder() const { return pictureFolder_; }

    // What the shelf shows now, in its order (see ShelfLook::books). Looks at every drive and listed path,
    // and may wait on each: the window has ShelfWatch do it on a thread of its own.
    QList<Book> books();
    // What books() depends on besides the list, to tell cheaply whether the shelf must be shown again.
    QString state();

    // Puts the book first on the list and writes the list; false when it could not be written (the shelf
    // still shows the change).
    bool remember(const QString& path);
    // Takes the book off the list, with its picture.
    bool forget(const QString& path);
    // Takes every book this shelf lists off the list (a book another viewer has put there since stays).
    bool clear();

    // Where the picture of the book as the reader left it is kept.
    QString pictureFile(const QString& path) const;
    static QString pictureFile(const QString& pictureFolder, const QString& path);
    // Writes the picture's encoded bytes (PNG) so that a cut-off write leaves the old one.
    bool savePicture(const QString& path, const QByteArray& png);

    // The book's title from its page variables ("%26" stands for "&"), else the book's name; shortened to
    // kMaxTitleChars.
    static QString titleOf(const QString& path);
    // The title shortened to kMaxTitleChars, ending with "…" when it was longer.
    static QString boundedTitle(const QString& title);
    // The first page image of the book's page material (its "contents" folder first), if it has one.
    static QString firstPageImage(const QString& path);

private:
    struct Entry {
        QString path;
        QString title;
        qint64 opened = 0; // milliseconds since the epoch
    };
    enum class Read { Missing, List, Damaged, Unreadable };

    Read readFile(QList<Entry>& entries, QString& why) const;
    static bool readList(const QByteArray& bytes, QList<Entry>& entries);
    QString setAside();
    static QByteArray listBytes(QList<Entry>& entries);
    // Applies the change to the list as it is on disk now, under the lock, and writes it; also to this
    // shelf's own copy when the list cannot be read or written.
    bool change(const std::function<void(QList<Entry>&)>& apply);

    QString listFile_;
    QString pictureFolder_;
    bool loaded_ = false;
    bool readable_ = true;
    QList<Entry> entries_; // the last opened first
    std::unique_ptr<ShelfLook> look_;
};
