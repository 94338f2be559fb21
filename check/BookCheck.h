// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "check/CheckTypes.h"

// Checks one book without playing it: its start movie and every movie it reaches (the pop-ups its
// commands open, the movies it loads by a constant address, its page material), the files they name
// (looked up without regard to letter case, as the viewer looks them up), its page variables, and what
// of each movie the viewer and its engine carry out. Nothing of the book is written, and a damaged movie
// is a line of the report.
namespace bookcheck {

// At most this many movies of one book are read; files the book names beyond them are not looked at.
inline constexpr int kMaxMoviesPerBook = 2000;

BookReport checkBook(const QString& executablePath);

} // namespace bookcheck
