// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "check/CheckTypes.h"

// "--check --play": each checked book's start movie played unseen for a few seconds. Each book plays in a
// process of its own (the viewer started again with "--check-play"), so that the check itself stays a
// QCoreApplication, a movie that hangs or crashes the engine costs only its own process, and the engine's
// warnings are read from that process's trace output. What the engine reported while it played (script
// errors, features it lacks, a movie that never started) and a picture of the first page join the book's
// report. The book's commands are not carried out.
namespace checkplayer {

inline constexpr int kPlayMs = 4000;   // the time a movie plays once it started
inline constexpr int kStartMs = 30000; // the time a movie may take to start
inline constexpr int kMaxMessages = 40;

// Plays the book's start movie in a process of its own and adds what it showed to the report.
void playBook(bookcheck::BookReport& book);

// The process of one book: "--check-play MOVIE PICTURE". Exit status 0 when the movie started and its
// picture was written, 3 when it never started, 4 when the player showed a problem instead.
int playOne(int argc, char** argv);

} // namespace checkplayer
