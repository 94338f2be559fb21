// SPDX-License-Identifier: GPL-3.0-or-later
#include "book/ShelfLook.h"

#include "book/BookLocation.h"
#include "book/BookOpening.h"
#include "core/Drives.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

// Subfolders of a drive's root looked into for books: a stick full of other files is not read whole.
constexpr int kMaxFoldersLookedInto = 64;

QString cleanPath(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

const Bookshelf::Listed* find(const QList<Bookshelf::Listed>& listed, const QString& path) {
    const auto it = std::find_if(listed.begin(), listed.end(),
                                 [&](const Bookshelf::Listed& l) { return l.path == path; });
    return it == listed.end() ? nullptr : &*it;
}

} // namespace

ShelfLook::ShelfLook(QString pictureFolder, Drives& drives)
    : pictureFolder_(std::move(pictureFolder)), drives_(drives) {}

// Results are cached per root in scanned_, so a root already looked at costs no drive access until
// books() forgets it once the root is no longer mounted. The root itself is looked at first, then
// its subfolders in name order, up to kMaxFoldersLookedInto of them; folders whose names end in
// "_Page_img", in any letter case, are skipped.
QStringList ShelfLook::booksOnDrive(const QString& root) {
    const auto cached = scanned_.constFind(root);
    if (cached != scanned_.constEnd()) {
        return *cached;
    }
    QStringList found;
    // A Book result gives its single executable, any other result its list of books; a path found
    // both at the root and in a subfolder is kept once, in the order first found.
    const auto take = [&found](const booklocation::Found& f) {
        const QStringList paths =
            f.kind == booklocation::Found::Kind::Book ? QStringList{f.executablePath} : f.books;
        for (const QString& path : paths) {
            if (!found.contains(cleanPath(path))) {
                found << cleanPath(path);
            }
        }
    };
    take(booklocation::find(root));
    // A disc or stick may hold its book in a folder of its own.
    const QStringList folders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (int i = 0; i < folders.size() && i < kMaxFoldersLookedInto; ++i) {
        if (!folders[i].endsWith(QLatin1String("_Page_img"), Qt::CaseInsensitive)) {
            take(booklocation::find(QDir(root).filePath(folders[i])));
        }
    }
    scanned_.insert(root, found);
    return found;
}

// What the list alone says of a book, before its drive has answered: nothing is read from the book.
Bookshelf::Book ShelfLook::placeholder(const QString& path, bool onDrive,
                                       const Bookshelf::Listed* listed) const {
    Bookshelf::Book book;
    book.path = path;
    book.folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    book.onDrive = onDrive;
    book.openedBefore = listed != nullptr;
    book.looked = false;
    // A listed title wins only when it is not empty; otherwise the name comes from the path alone,
    // so nothing on the drive is touched.
    book.title = listed && !listed->title.isEmpty() ? listed->title : bookopening::bookName(path);
    return book;
}

Bookshelf::Book ShelfLook::describe(const QString& path, bool onDrive,
                                    const Bookshelf::Listed* listed) const {
    // Starting from the placeholder keeps the listed or path-made title when the start movie is
    // not beside the book.
    Bookshelf::Book book = placeholder(path, onDrive, listed);
    book.looked = true;
    book.available = booklocation::startMovieBeside(path);
    if (book.available) {
        book.title = Bookshelf::titleOf(path);
    }
    // A picture saved in the picture folder wins, and is used even when the book is not there; the
    // first page image is read only for a book whose start movie was found.
    const QString left = Bookshelf::pictureFile(pictureFolder_, path);
    if (QFileInfo(left).isFile()) {
        book.picture = left;
        book.pictureKind = Bookshelf::Picture::Left;
    } else if (book.available) {
        book.picture = Bookshelf::firstPageImage(path);
        book.pictureKind = book.picture.isEmpty() ? Bookshelf::Picture::None : Bookshelf::Picture::FirstPage;
    }
    return book;
}

QList<Bookshelf::Book> ShelfLook::books(const QList<Bookshelf::Listed>& listed, const Report& report) {
    // Roots unmounted since the last call are dropped from the cache before anything is read.
    const QStringList roots = drives_.removableRoots();
    for (const QString& root : scanned_.keys()) {
        if (!roots.contains(root)) {
            scanned_.remove(root); // a stick put back in may hold other books
        }
    }
    QStringList onDrives;
    QHash<QString, Bookshelf::Book> looked;
    // Rebuilds the whole shelf from onDrives, looked and seenOnDrives_ on every call, so each
    // report is complete: books not yet described appear as placeholders with looked false.
    const auto arrange = [&] {
        const auto shown = [&](const QString& path, bool onDrive) {
            const auto it = looked.constFind(path);
            return it != looked.constEnd() ? *it : placeholder(path, onDrive, find(listed, path));
        };
        QList<Bookshelf::Book> books;
        // Listed books on the mounted drives come first, in the list's own order.
        for (const Bookshelf::Listed& l : listed) {
            if (onDrives.contains(l.path)) {
                books << shown(l.path, true);
            }
        }
        QList<Bookshelf::Book> newOnDrives;
        for (const QString& path : onDrives) {
            if (!find(listed, path)) {
                newOnDrives << shown(path, true);
            }
        }
        // A stable sort, so books with equal titles keep the order in which the drives gave them.
        std::stable_sort(newOnDrives.begin(), newOnDrives.end(), [](const auto& a, const auto& b) {
            return a.title.localeAwareCompare(b.title) < 0;
        });
        books << newOnDrives;
        for (const Bookshelf::Listed& l : listed) {
            if (!onDrives.contains(l.path)) {
                // A listed book missing from the drives now still reads as onDrive when it was
                // seen on a drive earlier, which marks it as gone with its drive.
                books << shown(l.path, seenOnDrives_.contains(l.path));
            }
        }
        // Unlisted books seen on a drive earlier and gone now come last, also marked onDrive.
        for (const QString& path : seenOnDrives_) {
            if (!onDrives.contains(path) && !find(listed, path)) {
                books << shown(path, true);
            }
        }
        return books;
    };
    // This first pass only collects paths and reports once after each drive; no book is described
    // yet.
    for (const QString& root : roots) {
        for (const QString& path : booksOnDrive(root)) {
            if (!onDrives.contains(path)) {
                onDrives << path;
            }
            if (!seenOnDrives_.contains(path)) {
                seenOnDrives_ << path;
            }
        }
        if (report) {
            report(arrange());
        }
    }
    QList<Bookshelf::Book> books = arrange();
    // The order fixed after the drive pass is walked over a copy; each description goes into
    // looked, so later arranges show it in place of the placeholder. With two roots, three books
    // and a report, report is called five times.
    for (const Bookshelf::Book& book : QList<Bookshelf::Book>(books)) {
        looked.insert(book.path, describe(book.path, book.onDrive, find(listed, book.path)));
        if (report) {
            report(arrange());
        }
    }
    return arrange();
}

QString ShelfLook::state(const QList<Bookshelf::Listed>& listed) {
    // Mount points joined by newlines, then '|', then one '1' or '0' per listed book in list
    // order: root "E:/" with two listed books, only the first having its start movie, gives
    // "E:/|10".
    QString state = drives_.removableRoots().join(QLatin1Char('\n'));
    state += QLatin1Char('|');
    for (const Bookshelf::Listed& l : listed) {
        state += booklocation::startMovieBeside(l.path) ? QLatin1Char('1') : QLatin1Char('0');
    }
    return state;
}
