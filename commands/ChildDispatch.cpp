// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/ChildDispatch.h"

#include "content/ContentCalls.h"
#include "core/CommandText.h"
#include "core/Shell.h"
#include "services/recording/QORVViewerControl.h"

using commandtable::Match;
using commandtable::Text;

// The queue's handler writes the debug line and then runs the command, so a command that had to
// wait is logged when it finally runs, not when it arrived; queue_ is declared last, so the
// references the lambda uses through this are bound before it can run.
ChildDispatch::ChildDispatch(WindowControl& window, Dialogs& dialogs, DebugOutput& debug,
                             ChildServices& services, QString errorCaption)
    : window_(window), dialogs_(dialogs), debug_(debug), services_(services),
      queue_(dialogs, debug, std::move(errorCaption), [this](const QString& command, const QString& args) {
          // The tag in the debug line is kept as it stands, and the command and its arguments are
          // joined by three spaces.
          debug_.line(QStringLiteral("[TChildForm::ShockwaveFlash1FSCommand] COMMAND: ") + command +
                      QStringLiteral("   ARGS: ") + args);
          run(command, args);
      }) {}

// Goes through the queue: if another command of this window is still running, this one waits
// behind it, or is dropped once the queue is full.
void ChildDispatch::ShockwaveFlash1FSCommand(const QString& command, const QString& args) {
    queue_.submit(command, args);
}

// No "/" turning here; a command that matches no row has its whole argument string opened by the
// desktop with the "open" verb, as with a command "QORV" whose argument string is "notes.pdf".
void ChildDispatch::run(const QString& command, const QString& args) {
    if (!commandtable::runFirstMatch(rows(), *this, command, args, false)) {
        services_.shell.open(QStringLiteral("open"), args, QString(), QString());
    }
}

commandtable::Route<ChildDispatch> ChildDispatch::route(const QString& command, const QString& args) {
    return commandtable::firstMatch(rows(), command, args, false);
}

// Only "formcontrol" is matched on the command; every other row compares the sub-command name, so
// "function_close@@@x" still closes the window and "function_alert@@@Hi" shows "Hi".
const ChildDispatch::Row ChildDispatch::kRows[] = {
    {Match::Command, "formcontrol", Text::ArgumentString,
     [](ChildDispatch& d, const QString& t) {
         // The argument string, as sent, is compared whole against the form-control values.
         commandtable::runFormControl(formControlRows(), d.window_, t);
     }},
    {Match::SubCommand, "function_close", Text::None,
     [](ChildDispatch& d, const QString&) { d.window_.requestClose(); }},
    {Match::SubCommand, "function_alert", Text::Parameters,
     [](ChildDispatch& d, const QString& t) { d.dialogs_.showMessage(t); }},
    {Match::SubCommand, "function_recording_start", Text::None,
     [](ChildDispatch& d, const QString&) { d.services_.recorder.StartRecording(); }},
    {Match::SubCommand, "function_recording_stop", Text::None,
     [](ChildDispatch& d, const QString&) { d.services_.recorder.StopRecording(d.services_.player); }},
    {Match::SubCommand, "function_current_page", Text::Parameters,
     [](ChildDispatch& d, const QString& t) { d.CurrentPage = t; }},
    {Match::SubCommand, "function_reload_flash", Text::Parameters,
     [](ChildDispatch& d, const QString& t) { d.ReloadMoviePath = t; }},
    {Match::SubCommand, "function_copyfile", Text::Parameters,
     [](ChildDispatch& d, const QString& t) { d.services_.files.copyfile(t); }},
    {Match::SubCommand, "function_copyfileModal", Text::Parameters,
     [](ChildDispatch& d, const QString& t) { d.services_.files.copyfileModal(t); }},
};

// A smaller set than the main window's, with no "wsNormal" or "resize", and "wsMaximized" sets the
// state without checking it first.
const ChildDispatch::FormControlRow ChildDispatch::kFormControlRows[] = {
    {"wsMinimized", [](WindowControl& w) { w.setWindowState(WindowControl::State::Minimized); }},
    {"wsMaximized", [](WindowControl& w) { w.setWindowState(WindowControl::State::Maximized); }},
    {"wmMaximized", [](WindowControl& w) { w.setWindowState(WindowControl::State::Maximized); }},
    {"Close", [](WindowControl& w) { w.requestClose(); }},
};

std::span<const ChildDispatch::Row> ChildDispatch::rows() {
    return kRows;
}

std::span<const ChildDispatch::FormControlRow> ChildDispatch::formControlRows() {
    return kFormControlRows;
}

// A reload path wins over the page: if one is set, the main movie opens that movie and is handed
// the page as well; otherwise the page is sent only if it has left its initial "0", as when
// CurrentPage "12" with no path calls goPageLink with "12".
void childClosingCalls(const ChildDispatch& state, FlashPlayer& mainPlayer) {
    if (!state.ReloadMoviePath.isEmpty()) {
        contentcalls::otherBook(mainPlayer, state.ReloadMoviePath, state.CurrentPage);
    } else if (state.CurrentPage != QLatin1String("0")) {
        contentcalls::goPageLink(mainPlayer, state.CurrentPage);
    }
}
