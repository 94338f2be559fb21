// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/CommandText.h"
#include "core/WindowControl.h"

#include <QString>
#include <optional>
#include <span>
#include <utility>

// A window's command vocabulary as one ordered table: each row names what it compares (the command, the
// whole argument string or the sub-command name before the first "@@@") and the handler it runs. The first
// row that matches runs and the rest are not looked at, so the order of the rows is part of the protocol.
// All comparisons are exact and case-sensitive.
namespace commandtable {

enum class Match {
    CommandAsSent,  // the command, while the argument string is still exactly as the movie sent it
    Command,        // the command
    ArgumentString, // the whole argument string
    SubCommand,     // the argument string up to its first "@@@" (the whole of it when there is none)
};

// What a row's handler gets: nothing, the argument string (with "/" turned into "\\" where the window does
// that) or the parameter text after the first "@@@".
enum class Text { None, ArgumentString, Parameters };

template <typename Window> struct Row {
    Match match;
    const char* name;
    Text text;
    void (*run)(Window& window, const QString& text);
};

// The row a command reaches and the text its handler gets; no row when none matches.
template <typename Window> struct Route {
    const Row<Window>* row = nullptr;
    QString text;
};

// The first row of rows that matches. With turnSlashes, every "/" of the argument string becomes "\\"
// once the rows that see the argument string as sent are passed.
template <typename Window>
Route<Window> firstMatch(std::span<const Row<Window>> rows, const QString& command, QString args,
                         bool turnSlashes) {
    bool slashesTurned = !turnSlashes;
    std::optional<commandtext::SubCommand> sub; // split once, when the first sub-command row is reached
    for (const Row<Window>& row : rows) {
        if (row.match != Match::CommandAsSent && !slashesTurned) {
            args = commandtext::slashesToBackslashes(std::move(args));
            slashesTurned = true;
        }
        bool matches = false;
        switch (row.match) {
        case Match::CommandAsSent:
        case Match::Command:
            matches = command == QLatin1String(row.name);
            break;
        case Match::ArgumentString:
            matches = args == QLatin1String(row.name);
            break;
        case Match::SubCommand:
            if (!sub) {
                sub = commandtext::subCommand(args);
            }
            matches = sub->name == QLatin1String(row.name);
            break;
        }
        if (matches) {
            switch (row.text) {
            case Text::None:
                return {&row, {}};
            case Text::ArgumentString:
                return {&row, args};
            case Text::Parameters:
                break;
            }
            return {&row, sub ? sub->parameters : QString()};
        }
    }
    return {};
}

// Runs the first row of rows that matches; false when none does.
template <typename Window>
bool runFirstMatch(std::span<const Row<Window>> rows, Window& window, const QString& command,
                   const QString& args, bool turnSlashes) {
    const Route<Window> route = firstMatch(rows, command, args, turnSlashes);
    if (!route.row) {
        return false;
    }
    route.row->run(window, route.text);
    return true;
}

// A value of the "formcontrol" command and what it does to the window.
struct FormControlRow {
    const char* value;
    void (*run)(WindowControl& window);
};

// Runs the row whose value is value exactly; any other value does nothing.
inline void runFormControl(std::span<const FormControlRow> rows, WindowControl& window,
                           const QString& value) {
    for (const FormControlRow& row : rows) {
        if (value == QLatin1String(row.value)) {
            row.run(window);
            return;
        }
    }
}

// A command and argument string that reach row carrying text, as a movie would send them: rows on the
// command get text as their argument string, sub-command rows get it after "@@@", and rows on the whole
// argument string (which cannot carry text) get exactly their name.
template <typename Window>
std::pair<QString, QString> commandFor(const Row<Window>& row, const QString& text,
                                       const QString& otherCommand = QStringLiteral("QORV")) {
    switch (row.match) {
    case Match::CommandAsSent:
    case Match::Command:
        return {QLatin1String(row.name), text};
    case Match::ArgumentString:
        return {otherCommand, QLatin1String(row.name)};
    case Match::SubCommand:
        break;
    }
    return {otherCommand, QLatin1String(row.name) + QStringLiteral("@@@") + text};
}

} // namespace commandtable
