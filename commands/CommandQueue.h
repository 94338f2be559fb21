// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Dialogs.h"
#include "core/RefusalLine.h"

#include <QString>
#include <deque>
#include <functional>
#include <utility>

// Runs a window's commands one at a time, in arrival order. A command that waits (a dialog, a timer) keeps
// the event loop running, so more commands can arrive meanwhile: they queue and run after it. A failure
// inside a command is shown in the standard error box and the next command runs as usual.
//
// This queue is what keeps a window's commands in order and one at a time; the player only hands them
// over in the order the movie sent them.
//
// What waits is bounded: a movie that floods commands while one waits on the reader could otherwise fill
// the memory. Beyond maxPending commands or maxPendingBytes of their text a new command is dropped, with
// one debug line for the whole run of drops.
class CommandQueue {
public:
    static constexpr qsizetype maxPending = 100'000;
    static constexpr qsizetype maxPendingBytes = qsizetype(256) << 20;

    using Handler = std::function<void(const QString& command, const QString& args)>;

    CommandQueue(Dialogs& dialogs, DebugOutput& debug, QString errorCaption, Handler handler);

    void submit(const QString& command, const QString& args);

    // The standard error box's text: a full stop is added when the last character's code lies above the
    // full stop's.
    static QString errorBoxText(const QString& message);

    // Runs work; whatever it throws is shown in the standard error box under caption, and the program goes
    // on.
    static void runShowingErrors(Dialogs& dialogs, const QString& caption, const std::function<void()>& work);

private:
    void run(const QString& command, const QString& args);

    Dialogs& dialogs_;
    DebugOutput& debug_;
    QString errorCaption_;
    Handler handler_;
    std::deque<std::pair<QString, QString>> pending_;
    qsizetype pendingBytes_ = 0;
    bool busy_ = false;
    RefusalLine dropped_{QStringLiteral("Commands dropped: more than %1 commands or %2 MiB wait behind one "
                                        "that has not ended")
                             .arg(maxPending)
                             .arg(maxPendingBytes >> 20)};
};
