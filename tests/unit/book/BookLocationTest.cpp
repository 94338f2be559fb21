// SPDX-License-Identifier: GPL-3.0-or-later
#include "book/BookLocation.h"
#include "book/BookOpening.h"
#include "unit/fakes/QStringPrinting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using booklocation::Found;
using booklocation::Start;

namespace {

// Makes the entries below root: a name ending in "/" is a folder, any other an empty file.
void makeEntries(const QString& root, const QStringList& entries) {
    // An ASSERT failing here returns only from makeEntries. The calling test goes on with whatever
    // entries were made.
    for (const QString& entry : entries) {
        // A trailing slash makes a folder. mkpath also creates any missing parents.
        if (entry.endsWith('/')) {
            ASSERT_TRUE(QDir(root).mkpath(entry));
        } else {
            // Creates the parent folder first. Opening WriteOnly creates an empty file, which is
            // closed when file goes out of scope at the end of the iteration.
            ASSERT_TRUE(QDir(root).mkpath(QFileInfo(root + "/" + entry).path()));
            QFile file(root + "/" + entry);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
}

QString under(const QString& root, const QString& relative) {
    // An empty relative path maps to a null string rather than to root. So the "empty path" case
    // hands find an empty path and expects an empty executablePath. For example, under("/t", "d")
    // gives "/t/d".
    return relative.isEmpty() ? QString() : root + "/" + relative;
}

} // namespace

// What a path names: a movie, a book's program, a folder with one book; names in any letter case.
TEST(BookLocation, WhatAPathNames) {
    using K = Found::Kind;
    struct Case {
        const char* name;
        QStringList entries;
        QString given; // relative to the scratch folder
        K kind;
        QString executablePath; // relative; the book's stand-in executable
        // Defaulted, so only the several-books case lists books; every other case expects an empty
        // list.
        QStringList books = {};
    };
    // An executablePath is expected even when no program exists: "m/quiet.swf" gives
    // "m/quiet.exe", named after the movie. When a given path differs in case from the disk, the
    // expected path keeps the case found on disk. For example, "DISC/book.SWF" gives
    // "disc/Book.exe", and "Disc/Book.exe" finds "disc/BOOK.EXE".
    const Case cases[] = {
        {"movie with its page material",
         {"disc/Book.swf", "disc/Book_Page_img/"},
         "disc/Book.swf",
         K::Book,
         "disc/Book.exe"},
        {"movie alone", {"m/quiet.swf"}, "m/quiet.swf", K::Book, "m/quiet.exe"},
        {"movie named in other case", {"disc/Book.swf"}, "DISC/book.SWF", K::Book, "disc/Book.exe"},
        {"movie with dots in its name", {"d/story.v2.swf"}, "d/story.v2.swf", K::Book, "d/story.v2.exe"},
        {"program with its movie",
         {"disc/Book.exe", "disc/Book.swf"},
         "disc/Book.exe",
         K::Book,
         "disc/Book.exe"},
        {"program and movie in other cases",
         {"disc/BOOK.EXE", "disc/book.swf"},
         "Disc/Book.exe",
         K::Book,
         "disc/BOOK.EXE"},
        {"program without a movie", {"disc/Setup.exe", "disc/Other.swf"}, "disc/Setup.exe", K::NoBook, ""},
        {"folder: movie with page material beside a pop-up movie",
         {"disc/Book.swf", "disc/Book_Page_img/", "disc/Book_popup.swf"},
         "disc",
         K::Book,
         "disc/Book.exe"},
        {"folder: program with its movie",
         {"disc/Book.exe", "disc/BOOK.swf", "disc/autorun.inf"},
         "disc",
         K::Book,
         "disc/Book.exe"},
        {"folder: program, movie and page material are one book",
         {"d/Book.exe", "d/book.swf", "d/BOOK_page_IMG/"},
         "d/",
         K::Book,
         "d/Book.exe"},
        {"folder: page material in other case",
         {"d/Book.swf", "d/BOOK_PAGE_IMG/", "d/x.swf"},
         "D",
         K::Book,
         "d/Book.exe"},
        {"folder: one movie and nothing else", {"d/only.swf", "d/readme.txt"}, "d", K::Book, "d/only.exe"},
        {"folder: two books",
         {"d/B.exe", "d/B.swf", "d/A.swf", "d/A_Page_img/"},
         "d",
         K::SeveralBooks,
         "",
         {"d/A.exe", "d/B.exe"}},
        {"folder: two movies, neither marked as a book", {"d/a.swf", "d/b.swf"}, "d", K::NoBook, ""},
        {"folder: a program whose movie is missing",
         {"d/Setup.exe", "d/a.swf", "d/b.swf"},
         "d",
         K::NoBook,
         ""},
        {"empty folder", {"d/"}, "d", K::NoBook, ""},
        {"path to nothing", {"d/"}, "d/Book.swf", K::NoBook, ""},
        {"a text file", {"d/readme.txt"}, "d/readme.txt", K::NoBook, ""},
        {"a folder named like a movie", {"d/x.swf/"}, "d/x.swf", K::NoBook, ""},
        {"empty path", {}, "", K::NoBook, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh scratch folder, removed at the end of the iteration, so entries
        // never leak between cases.
        QTemporaryDir root;
        makeEntries(root.path(), c.entries);
        const Found found = booklocation::find(under(root.path(), c.given));
        EXPECT_EQ(found.kind, c.kind);
        EXPECT_EQ(found.executablePath, under(root.path(), c.executablePath));
        QStringList books;
        // The expected books are built in the case's order, so A is listed before B.
        for (const QString& b : c.books) {
            books << under(root.path(), b);
        }
        EXPECT_EQ(found.books, books);
    }
}

// The command line before any window: the shipped book keeps its rules; without it the first argument
// may name a book, and the book then sees the rest of the command line as its own.
TEST(BookLocation, StartFromTheCommandLine) {
    using A = Start::Action;
    // One scratch folder serves every case, since planStart is only asked to plan and the cases
    // expect no change to the folder.
    QTemporaryDir root;
    // shipped/QORVViewer has its movie beside it, while bin/qorv-viewer has none. The cases expect
    // the first to take its arguments as given and the second to read its first argument as a
    // book.
    makeEntries(root.path(),
                {"shipped/QORVViewer", "shipped/QORVViewer.swf", "bin/qorv-viewer", "disc/Book.exe",
                 "disc/Book.swf", "two/A.swf", "two/A_Page_img/", "two/B.exe", "two/B.swf"});
    const QString shipped = root.path() + "/shipped/QORVViewer";
    const QString installed = root.path() + "/bin/qorv-viewer";
    const QString disc = root.path() + "/disc";
    // Defaulted fields let short cases such as Help give only the action. The unset fields are
    // then expected to be empty.
    struct Case {
        const char* name;
        QString exe;
        QStringList args;
        A action;
        QString executablePath = {};
        QStringList arguments = {};
        QString startPath = {}; // the start movie the book's command line then gives
        QString folder = {};
        QString path = {};
    };
    // The "my-pages" case has "-p" inside a path: it is still read as a path that names no book,
    // not as an option.
    const Case cases[] = {
        {"shipped book, no arguments", shipped, {}, A::AsGiven, shipped, {}, shipped},
        {"shipped book, a book path is only an argument",
         shipped,
         {disc + "/Book.exe"},
         A::AsGiven,
         shipped,
         {disc + "/Book.exe"},
         shipped},
        {"shipped book, -p",
         shipped,
         {"-p", "story.swf"},
         A::AsGiven,
         shipped,
         {"-p", "story.swf"},
         root.path() + "/shipped/story.swf"},
        {"help", shipped, {"--help", "x"}, A::Help},
        {"version", installed, {"--version"}, A::Version},
        {"help only as the first argument",
         installed,
         {disc, "--help"},
         A::OpenBook,
         disc + "/Book.exe",
         {"--help"},
         disc + "/Book.exe"},
        {"installed, no arguments", installed, {}, A::AskForBook},
        {"installed, a book's program and a first page",
         installed,
         {disc + "/BOOK.EXE", "-p12"},
         A::OpenBook,
         disc + "/Book.exe",
         {"-p12"},
         disc + "/Book.exe"},
        {"installed, a book's folder, then -p with a movie of the book",
         installed,
         {disc, "-p", "story.swf"},
         A::OpenBook,
         disc + "/Book.exe",
         {"-p", "story.swf"},
         disc + "/story.swf"},
        {"installed, -p with a movie keeps its rule",
         installed,
         {"-p", disc + "/Book.swf"},
         A::AsGiven,
         installed,
         {"-p", disc + "/Book.swf"},
         disc + "/Book.swf"},
        {"installed, a first page alone asks for the book", installed, {"-p12"}, A::AskForBook, {}, {"-p12"}},
        {"installed, a folder with two books asks there",
         installed,
         {root.path() + "/two", "-p3"},
         A::AskForBook,
         {},
         {"-p3"},
         {},
         root.path() + "/two"},
        {"installed, a path holding -p that names no book",
         installed,
         {root.path() + "/my-pages/x.swf"},
         A::NoBook,
         {},
         {},
         {},
         {},
         root.path() + "/my-pages/x.swf"},
        {"installed, no book",
         installed,
         {root.path() + "/nothing.swf", "x"},
         A::NoBook,
         {},
         {"x"},
         {},
         {},
         root.path() + "/nothing.swf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every field of the result is compared, including empty ones, so an unexpected folder or
        // path fails the case.
        const Start start = booklocation::planStart(c.exe, c.args);
        EXPECT_EQ(start.action, c.action);
        EXPECT_EQ(start.executablePath, c.executablePath);
        EXPECT_EQ(start.arguments, c.arguments);
        EXPECT_EQ(start.folder, c.folder);
        EXPECT_EQ(start.path, c.path);
        // The planned executablePath and arguments are fed back to parseCommandLine. With the disc
        // folder followed by "-p story.swf", the start movie comes out as disc/story.swf, beside
        // the book's program.
        if (!c.startPath.isEmpty()) {
            EXPECT_EQ(bookopening::parseCommandLine(start.executablePath, start.arguments).startPath,
                      c.startPath);
        }
    }
}
