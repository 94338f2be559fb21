// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Where a book lies when it is not the one beside the executable. A book is named by its start movie
// ("Book.swf"), by the Windows program it shipped with ("Book.exe", whose movie "Book.swf" lies beside it)
// or by the folder that holds it. Names are matched without regard to case, as the discs were made on
// Windows. The answer is the path that stands in for the book's executable: its folder is the book's
// folder and its name without extension the book's name, which is all the rest of the program reads of it.
namespace booklocation {

struct Found {
    enum class Kind {
        Book,         // executablePath names the book
        NoBook,       // the path names nothing that is a book
        SeveralBooks, // a folder with more than one book; books lists their stand-in paths, sorted
    };
    Kind kind = Kind::NoBook;
    QString executablePath;
    QStringList books;
};

// Finds the book a path names (absolute, or relative to the current folder).
Found find(const QString& path);

// Whether the book that ships beside the executable is there: a start movie named like it.
bool startMovieBeside(const QString& executablePath);

// What the program does with its command line before any window exists.
struct Start {
    enum class Action {
        AsGiven,    // the executable's own book and the "-p" rules, as books ship
        OpenBook,   // the book at executablePath, with arguments as its command line
        AskForBook, // ask the reader for a book (starting in folder when set), then go on with arguments
        NoBook,     // path names no book
        Help,
        Version,
    };
    Action action = Action::AsGiven;
    QString executablePath;
    QStringList arguments;
    QString folder;
    QString path;
};

// Without a start movie beside the executable the first argument may name a book anywhere; the book's
// path is then taken off the command line, so the book sees the rest as if it had been started itself.
// A first argument of "-p" with a movie keeps its meaning everywhere.
Start planStart(const QString& executablePath, const QStringList& arguments);

// After the reader chose a book: the same as naming it on the command line.
Start openChosen(const QString& chosenPath, const QStringList& arguments);

} // namespace booklocation
