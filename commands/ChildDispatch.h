// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "commands/CommandQueue.h"
#include "commands/CommandTable.h"
#include "commands/MainServices.h"
#include "core/DebugOutput.h"
#include "core/Dialogs.h"
#include "core/WindowControl.h"

#include <QString>
#include <span>

// A pop-up window's answer to the commands of its own movie: one debug line, then the first matching row
// of one ordered table (rows()), a smaller vocabulary than the main window's, with no "/" replacement;
// an argument string no row takes is opened by the desktop. Each row calls its service by name. It keeps
// the page and the movie the movie last reported, which the closing calls hand to the main window's movie.
class ChildDispatch {
public:
    using Row = commandtable::Row<ChildDispatch>;
    using FormControlRow = commandtable::FormControlRow; // any other value does nothing

    ChildDispatch(WindowControl& window, Dialogs& dialogs, DebugOutput& debug, ChildServices& services,
                  QString errorCaption);

    void ShockwaveFlash1FSCommand(const QString& command, const QString& args);

    static std::span<const Row> rows();
    static std::span<const FormControlRow> formControlRows();
    // The row a command reaches and the text its handler gets, without running it.
    static commandtable::Route<ChildDispatch> route(const QString& command, const QString& args);

    QString CurrentPage = QStringLiteral("0");
    QString ReloadMoviePath;

private:
    static const Row kRows[];
    static const FormControlRow kFormControlRows[];

    void run(const QString& command, const QString& args);

    WindowControl& window_;
    Dialogs& dialogs_;
    DebugOutput& debug_;
    ChildServices& services_;
    CommandQueue queue_;
};

// What a closing pop-up tells the main window's movie: the movie to open, or else the page to go to.
class FlashPlayer;
void childClosingCalls(const ChildDispatch& state, FlashPlayer& mainPlayer);
