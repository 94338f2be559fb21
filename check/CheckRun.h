// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "check/CheckTypes.h"

#include <QStringList>
#include <cstdio>
#include <functional>

// The book check as a command: the paths of the command line, the books found there checked one after
// the other with progress on standard error, the report (or JSON) on standard output, and the exit status:
// 0 when every book plays, 1 when some book will not play as made, a path names no book or the check was
// interrupted, 2 when the command line is wrong or no book was found at all. Ctrl-C ends the check after
// the book under way; the books done are reported.
namespace checkrun {

struct Options {
    QStringList paths;
    bool json = false;
    bool play = false;
    QString error; // the command line's fault; empty when it is right
};

// Whether the arguments (after the program's name) ask for the check.
bool wanted(const QStringList& arguments);
Options parse(const QStringList& arguments);

// Adds what playing the book showed to its report.
using Player = std::function<void(bookcheck::BookReport& book)>;

int run(const Options& options, std::FILE* out, std::FILE* err, const Player& play = {});

// From then on Ctrl-C (and SIGTERM) asks the check to stop after the current book.
void stopOnInterrupt();
bool stopRequested();

} // namespace checkrun
