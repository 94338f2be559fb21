// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "commands/CommandQueue.h"
#include "commands/CommandTable.h"
#include "commands/MainServices.h"
#include "core/Clock.h"
#include "core/DebugOutput.h"
#include "core/Dialogs.h"
#include "core/WindowControl.h"

#include <QString>
#include <span>

// The main window's answer to every command its movie sends: one debug line, then the first matching row
// of one ordered table (rows()). The argument string's "/" become "\" after the "RunPDF" row. Window
// commands are carried out here; each other row calls its service, so a command is its row and the
// service's function, and a row whose function is missing does not compile.
//
// The commands of one window run here one at a time, in arrival order (CommandQueue); the player only
// hands them over in the order the movie sent them. A failure inside a command is shown in the standard
// error box and the next command is handled as usual.
class MainDispatch {
public:
    using Row = commandtable::Row<MainDispatch>;
    using FormControlRow = commandtable::FormControlRow; // any other value does nothing

    MainDispatch(WindowControl& window, Dialogs& dialogs, Clock& clock, DebugOutput& debug,
                 MainServices& services, QString errorCaption);

    // The player's command event.
    void FlashPlayerFSCommand(const QString& command, const QString& args);

    static std::span<const Row> rows();
    static std::span<const FormControlRow> formControlRows();
    // The row a command reaches and the text its handler gets, without running it.
    static commandtable::Route<MainDispatch> route(const QString& command, const QString& args);

    static QString errorBoxText(const QString& message) { return CommandQueue::errorBoxText(message); }

private:
    static const Row kRows[];
    static const FormControlRow kFormControlRows[];

    void formcontrol(const QString& value);

    WindowControl& window_;
    Dialogs& dialogs_;
    Clock& clock_;
    DebugOutput& debug_;
    MainServices& services_;
    CommandQueue queue_;
};
