// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "check/CheckRun.h"

// "--check --play": each checked book's start movie played unseen for a few seconds; what the engine
// reported while it played (script errors, features it lacks, a movie that never started) and a picture
// of the first page join the book's report.
namespace checkplayer {

inline constexpr int kPlayMs = 4000;   // the time a movie plays once it started
inline constexpr int kStartMs = 30000; // the time a movie may take to start

int run(int argc, char** argv, const checkrun::Options& options);

} // namespace checkplayer
