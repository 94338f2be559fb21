// SPDX-License-Identifier: GPL-3.0-or-later
#include "check/BookFinder.h"

#include "book/BookLocation.h"

#include <QDir>
#include <QFileInfo>

namespace bookfinder {

namespace {

// A single book gives its executable path, a folder of books gives each one listed; paths are
// cleaned first so that a book reached twice, by two spellings of its path, is added once, in the
// order first found.
void add(Found& found, const booklocation::Found& f) {
    const QStringList paths =
        f.kind == booklocation::Found::Kind::Book ? QStringList{f.executablePath} : f.books;
    for (const QString& path : paths) {
        const QString clean = QDir::cleanPath(path);
        if (!found.books.contains(clean)) {
            found.books << clean;
        }
    }
}

// Looks for books in the folder itself, then walks its subfolders depth-first in name order; depth
// 0 is the named folder, so folders down to kMaxDepth levels below it are searched. folders counts
// subfolders entered over the whole walk of one path; once it passes kMaxFolders every later
// subfolder fails the same test, so the walk ends.
void walk(Found& found, const QString& folder, int depth, int& folders) {
    add(found, booklocation::find(folder));
    if (depth >= kMaxDepth) {
        return;
    }
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries) {
        // Page material holds no books of its own; a link may lead anywhere, also round in a circle.
        if (entry.isSymLink() || entry.fileName().endsWith(QLatin1String("_Page_img"), Qt::CaseInsensitive)) {
            continue;
        }
        if (++folders > kMaxFolders) {
            return;
        }
        walk(found, entry.absoluteFilePath(), depth + 1, folders);
    }
}

} // namespace

Found find(const QStringList& paths) {
    Found found;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            int folders = 0;
            const qsizetype before = found.books.size();
            walk(found, info.absoluteFilePath(), 0, folders);
            // A folder tree that yielded no new book is reported as naming nothing readable.
            if (found.books.size() == before) {
                found.unreadable << path;
            }
            continue;
        }
        // A path that is not a folder is looked up as one book (its program or its movie).
        const booklocation::Found f = booklocation::find(path);
        if (f.kind == booklocation::Found::Kind::NoBook) {
            found.unreadable << path;
        } else {
            add(found, f);
        }
    }
    return found;
}

} // namespace bookfinder
