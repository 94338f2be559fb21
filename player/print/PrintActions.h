// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// A movie prints with a link to "print:#bmovie" (or "#bframe", "#bmax"; "printasbitmap:" for a picture)
// into the clip or level to print: print(), printNum() and their bitmap forms. The engine takes such a
// link for a movie load, and a load first unloads its target: the book vanished. So before a movie is
// handed to the engine, each of these addresses in its actions is replaced by an fscommand of the same
// length, which the engine passes to the host with the target as its argument; the host prints instead.
namespace printactions {

enum class Area { Movie, Frame, Max }; // "#bmovie", "#bframe", "#bmax"

struct Print {
    Area area = Area::Movie;
    bool asBitmap = false;
};

// Rewrites the print addresses of a movie file (uncompressed or zlib-compressed) in place. Answers whether
// it found any; the rewritten movie is then uncompressed. A file that is no movie, or whose body is
// damaged or compressed otherwise, is left as it is.
bool rewrite(QByteArray& movie);

// The print action an fscommand stands for, if it is one that rewrite() made.
std::optional<Print> fromCommand(const QString& command);

// The target a print action names, as the movie gave it: a level rewritten into "_Level<n>" becomes
// "_level<n>" again.
QString targetOf(const QString& argument);

} // namespace printactions
