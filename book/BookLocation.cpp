// SPDX-License-Identifier: GPL-3.0-or-later
#include "book/BookLocation.h"

#include "book/BookOpening.h"
#include "core/NativePath.h"

#include <QDir>
#include <QFileInfo>

namespace booklocation {

namespace {

// The entry of folder named name without regard to case, preferring the exact spelling; empty when
// there is none. kinds limits the look-up to files or folders.
QString entryIgnoringCase(const QDir& folder, const QString& name, QDir::Filters kinds) {
    const QStringList entries = folder.entryList(kinds | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    if (entries.contains(name)) {
        return folder.filePath(name);
    }
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
            return folder.filePath(entry);
        }
    }
    return {};
}

bool hasSuffix(const QFileInfo& file, const char* suffix) {
    return file.suffix().compare(QLatin1String(suffix), Qt::CaseInsensitive) == 0;
}

// For Book.exe, the movie Book.swf beside it (any case).
QString movieOfExecutable(const QFileInfo& exe) {
    return entryIgnoringCase(exe.dir(), exe.completeBaseName() + QStringLiteral(".swf"), QDir::Files);
}

bool hasPageMaterial(const QFileInfo& movie) {
    return !entryIgnoringCase(movie.dir(), movie.completeBaseName() + QStringLiteral("_Page_img"), QDir::Dirs)
                .isEmpty();
}

QString standInForMovie(const QFileInfo& movie) {
    return movie.dir().filePath(movie.completeBaseName() + QStringLiteral(".exe"));
}

Found book(const QString& executablePath) {
    return Found{Found::Kind::Book, executablePath, {}};
}

// The books of a folder: each program with its movie beside it, and each movie with its page material,
// one entry per book name. A folder with neither but exactly one movie holds that movie's book.
Found findInFolder(const QDir& folder) {
    const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    QStringList books;
    QStringList names; // lower-case book names already taken
    const auto add = [&](const QFileInfo& file, const QString& standIn) {
        const QString name = file.completeBaseName().toLower();
        if (!names.contains(name)) {
            names << name;
            books << standIn;
        }
    };
    QFileInfoList movies;
    for (const QFileInfo& file : files) {
        if (hasSuffix(file, "exe") && !movieOfExecutable(file).isEmpty()) {
            add(file, file.absoluteFilePath());
        }
    }
    for (const QFileInfo& file : files) {
        if (hasSuffix(file, "swf")) {
            movies << file;
            if (hasPageMaterial(file)) {
                add(file, standInForMovie(file));
            }
        }
    }
    if (books.isEmpty() && movies.size() == 1) {
        return book(standInForMovie(movies.first()));
    }
    if (books.size() == 1) {
        return book(books.first());
    }
    if (books.isEmpty()) {
        return {};
    }
    books.sort(Qt::CaseInsensitive);
    return Found{Found::Kind::SeveralBooks, {}, books};
}

} // namespace

Found find(const QString& path) {
    if (path.isEmpty()) {
        return {};
    }
    const QFileInfo given(QFileInfo(nativepath::toNative(path)).absoluteFilePath());
    if (given.isDir()) {
        return findInFolder(QDir(given.absoluteFilePath()));
    }
    if (!given.isFile()) {
        return {};
    }
    if (hasSuffix(given, "swf")) {
        return book(standInForMovie(given));
    }
    if (hasSuffix(given, "exe") && !movieOfExecutable(given).isEmpty()) {
        return book(given.absoluteFilePath());
    }
    return {};
}

bool startMovieBeside(const QString& executablePath) {
    return QFileInfo(
               nativepath::toNative(bookopening::changeExtension(executablePath, QStringLiteral(".swf"))))
        .isFile();
}

Start openChosen(const QString& chosenPath, const QStringList& arguments) {
    const Found found = find(chosenPath);
    switch (found.kind) {
    case Found::Kind::Book:
        return Start{Start::Action::OpenBook, found.executablePath, arguments, {}, {}};
    case Found::Kind::SeveralBooks:
        return Start{Start::Action::AskForBook, {}, arguments, chosenPath, {}};
    case Found::Kind::NoBook:
        break;
    }
    return Start{Start::Action::NoBook, {}, arguments, {}, chosenPath};
}

Start planStart(const QString& executablePath, const QStringList& arguments) {
    const QString first = arguments.value(0);
    if (first == QLatin1String("--help")) {
        return Start{Start::Action::Help, {}, {}, {}, {}};
    }
    if (first == QLatin1String("--version")) {
        return Start{Start::Action::Version, {}, {}, {}, {}};
    }
    if (startMovieBeside(executablePath) || (first == QLatin1String("-p") && arguments.size() >= 2)) {
        return Start{Start::Action::AsGiven, executablePath, arguments, {}, {}};
    }
    if (arguments.isEmpty()) {
        return Start{Start::Action::AskForBook, {}, {}, {}, {}};
    }
    Start named = openChosen(first, arguments.mid(1));
    // A first page ("-p12") without a book: ask for the book and hand it the page. Only an argument that
    // starts like one: a path that names no book may well hold "-p" somewhere ("/media/my-pages").
    if (named.action == Start::Action::NoBook && first.startsWith(QLatin1String("-p"))) {
        return Start{Start::Action::AskForBook, {}, arguments, {}, {}};
    }
    return named;
}

} // namespace booklocation
