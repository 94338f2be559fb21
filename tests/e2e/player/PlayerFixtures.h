// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace swf {
class Actions;
namespace abc {
class Abc;
}
} // namespace swf

// Small movies that exercise the player from inside, written with the project's SWF writer.
namespace playerfixtures {

inline constexpr int kBurst = 1000;
inline constexpr int kBigArgumentSize = 50 * 1024;

QString koreanArgument();
QString bigArgument();

// Frame 1 sends, in this order: "korean" with koreanArgument(), "empty" with "", "big" with bigArgument(),
// kBurst times "burst" with the numbers 0.., "flashvar" with the variable fv, "firstPage" with
// BOOKLOAD_FIRSTPAGE, then "ready". It sets __funcRoot.appPath to "/books/app/" and publishes the
// functions of the content-call catalogue; each sends "call:<name>" with its arguments joined by "|" and
// returns that text. From then on it counts frames in "counter" and, whenever one of the watched
// variables changes, sends "watch:<name>" with its new value. paddingBytes of a tag that players skip
// make the file that much bigger, so that it takes a while to arrive.
std::vector<std::uint8_t> talkingMovie(const QStringList& watched = {QStringLiteral("reply")},
                                       int paddingBytes = 0);

// A white 400 x 300 stage with a red square at (50, 50)-(150, 150) and a device-font text field over
// (0, 200)-(400, 280) holding text; sends "ready" from its second frame.
std::vector<std::uint8_t> drawingMovie(const QString& text);

// Loads each URL with loadVariablesNum into _level0 in frame 1, then watches the named variables.
std::vector<std::uint8_t> loadingMovie(const QStringList& urls, const QStringList& watched);

// One frame per round: "start" with the round's number, then count times "big" with a distinct text of
// size characters (the command's number in front of a fixed text), then "done" with the round's number;
// it stops after the last round.
std::vector<std::uint8_t> burstMovie(int count, int size, int rounds = 1);

// Sends "ready", waits waitMs, then sends "function" with "PopUpForm@@@" + popUpRest, and stops.
std::vector<std::uint8_t> popUpMovie(const QString& popUpRest, int waitMs);

// Argument strings that are not well-formed UTF-16: lone high and low surrogates, a pair in the wrong
// order, a high surrogate at the very end, mixed with a real pair and plain text.
QList<QString> loneSurrogateArguments();

// Frame 1 sends "surrogate" once with each of loneSurrogateArguments(), building them from their code
// units at run time (a movie file cannot hold them), then "ready".
std::vector<std::uint8_t> surrogateMovie();

// Sends "ready" from its first frame and does nothing else.
std::vector<std::uint8_t> quietMovie();

// A page to print: a white stage of 400 x 300 whose left half is red (#E02020) and right half blue
// (#2040D0); the whole stage is a button that sends "clicked" with the mouse's stage coordinates ("x|y").
// Frame 1 runs first; frame 2, made only when second is not empty, runs second.
std::vector<std::uint8_t> printPageMovie(const swf::Actions& first, const swf::Actions& second);

// printPageMovie whose first frame sets the variable "kept" to "yes", runs print and sends "printing"; the
// second sends "after" with "kept" and stops: a book that is wiped or restarted by its print action never
// sends it.
std::vector<std::uint8_t> printingMovie(const swf::Actions& print);

// An ActionScript 3 movie of version 10 (with network access), 400 x 300, whose one frame runs a's script.
std::vector<std::uint8_t> actionScript3Movie(const swf::abc::Abc& a);

void save(const std::vector<std::uint8_t>& movie, const QString& path);

} // namespace playerfixtures
