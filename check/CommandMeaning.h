// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "check/CheckTypes.h"

#include <optional>

// What this viewer does with an fscommand, read from the windows' own dispatch tables (and the
// "function" command's keywords), so the check knows exactly the commands the viewer knows.
namespace commandmeaning {

enum class Window { Main, PopUp };

struct Meaning {
    QString action; // as CommandUse::action
    QString what;   // the row or keyword reached; for a file the book names, that file as the book names it
    QString file;   // the book's file the command opens or loads, relative to its folder; else empty
};

Meaning of(const QString& command, const QString& args, Window window);

// For a constant of an ActionScript 3 movie that reads as an fscommand's argument string (a sub-command
// with "@@@", or a "function_" name), the command it goes with: "function" for the function command's
// keywords, else the empty text, which reaches the sub-command rows alone. Nothing for other strings.
std::optional<QString> commandForArguments(const QString& text);

// The rows whose text names a file of the book, with how the name is taken out of the text.
struct FileRow {
    const char* row;
    bool nameFirst; // the file is the first field; else the last one (or the whole text)
};
extern const FileRow kFileRows[3];

} // namespace commandmeaning
