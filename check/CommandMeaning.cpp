// SPDX-License-Identifier: GPL-3.0-or-later
#include "check/CommandMeaning.h"

#include "commands/ChildDispatch.h"
#include "commands/MainDispatch.h"
#include "core/CommandText.h"
#include "services/movies/MovieCommands.h"

namespace commandmeaning {

// The rows whose commands open a file; nameFirst says whether the file stands before the first
// separator of the routed text or after it.
const FileRow kFileRows[3] = {
    {"RunPDF", false},       // [open parameters @@@] document
    {"exec", true},          // file [@@@ parameters]
    {"function_show", true}, // program @@@ parameters
};

namespace {

// With no row the command is unknown, named by the command and, when the arguments give one, its
// sub-command, as "command sub".
template <typename Window>
Meaning fromRow(const commandtable::Route<Window>& route, const QString& command, const QString& args) {
    if (!route.row) {
        const QString sub = commandtext::subCommand(args).name;
        return {QStringLiteral("unknown"), sub.isEmpty() ? command : command + QLatin1Char(' ') + sub, {}};
    }
    const QString row = QLatin1String(route.row->name);
    for (const FileRow& f : kFileRows) {
        if (row == QLatin1String(f.row)) {
            // nameFirst takes the text before the first separator, otherwise the text after it;
            // with no separator the whole routed text is the file, and any "file:\\" in it is
            // removed.
            const commandtext::Split split = commandtext::splitAtFirst(route.text);
            QString file = f.nameFirst || !split.found ? split.before : split.after;
            if (!split.found) {
                file = route.text;
            }
            file.remove(QStringLiteral("file:\\\\"));
            return {QStringLiteral("opens-file"), row, file};
        }
    }
    // Every other row is carried out and reported by its row's name.
    return {QStringLiteral("carried-out"), row, {}};
}

// The text before the first separator must equal a movie command keyword exactly; PopUpForm and
// LoadForm report the movie they name, any other keyword is carried out, and no match is unknown,
// named "function" and that text.
Meaning function(const QString& args) {
    const commandtext::Split split = commandtext::splitAtFirst(args);
    for (const MovieCommands::Row& row : MovieCommands::rows()) {
        if (split.found && split.before == QLatin1String(row.keyword)) {
            const QString keyword = QLatin1String(row.keyword);
            if (keyword == QLatin1String("PopUpForm")) {
                return {QStringLiteral("opens-pop-up"), keyword,
                        MovieCommands::parsePopUpForm(split.after).movie};
            }
            if (keyword == QLatin1String("LoadForm")) {
                return {QStringLiteral("loads-movie"), keyword,
                        MovieCommands::parseLoadForm(split.after).movie};
            }
            return {QStringLiteral("carried-out"), keyword, {}};
        }
    }
    return {QStringLiteral("unknown"), QStringLiteral("function ") + split.before, {}};
}

template <typename Table> bool knownFormControl(const Table& rows, const QString& value) {
    return std::any_of(rows.begin(), rows.end(),
                       [&value](const auto& r) { return value == QLatin1String(r.value); });
}

} // namespace

// The main window's "function" row is widened through the movie command keywords, and a
// "formcontrol" whose value is not in the window's own table does nothing; what holds the row name
// here, so these tests compare row names.
Meaning of(const QString& command, const QString& args, Window window) {
    Meaning meaning = window == Window::Main ? fromRow(MainDispatch::route(command, args), command, args)
                                             : fromRow(ChildDispatch::route(command, args), command, args);
    if (meaning.what == QLatin1String("function") && window == Window::Main) {
        return function(args);
    }
    if (meaning.what == QLatin1String("formcontrol")) {
        const bool known = window == Window::Main ? knownFormControl(MainDispatch::formControlRows(), args)
                                                  : knownFormControl(ChildDispatch::formControlRows(), args);
        if (!known) {
            return {QStringLiteral("nothing"), QStringLiteral("formcontrol ") + args, {}};
        }
    }
    return meaning;
}

// Three outcomes: "function" when the text starts with a movie command keyword followed by a
// separator, an empty string when it has a separator or starts with "function_", and no value
// otherwise.
std::optional<QString> commandForArguments(const QString& text) {
    const commandtext::Split split = commandtext::splitAtFirst(text);
    if (split.found) {
        for (const MovieCommands::Row& row : MovieCommands::rows()) {
            if (split.before == QLatin1String(row.keyword)) {
                return QStringLiteral("function");
            }
        }
    }
    if (split.found || text.startsWith(QLatin1String("function_"))) {
        return QString();
    }
    return std::nullopt;
}

} // namespace commandmeaning
