#include "commands/ChildDispatch.h"

#include "content/ContentCalls.h"
#include "core/CommandText.h"

using commandtable::Match;
using commandtable::Request;

ChildDispatch::ChildDispatch(WindowControl& window, Dialogs& dialogs, DebugOutput& debug,
                             ChildCommandHandlers& handlers, QString errorCaption)
    : window_(window), dialogs_(dialogs), debug_(debug), handlers_(handlers),
      queue_(dialogs, debug, std::move(errorCaption), [this](const QString& command, const QString& args) {
          debug_.line(QStringLiteral("[TChildForm::ShockwaveFlash1FSCommand] COMMAND: ") + command +
                      QStringLiteral("   ARGS: ") + args);
          route(command, args);
      }) {}

void ChildDispatch::ShockwaveFlash1FSCommand(const QString& command, const QString& args) {
    queue_.submit(command, args);
}

void ChildDispatch::route(const QString& command, const QString& args) {
    if (!commandtable::runFirstMatch(rows(), *this, command, args, false)) {
        handlers_.shellOpen(args);
    }
}

const ChildDispatch::Row ChildDispatch::kRows[] = {
    {Match::Command, "formcontrol",
     [](ChildDispatch& d, const Request& r) {
         commandtable::runFormControl(formControlRows(), d.window_, r.args);
     }},
    {Match::SubCommand, "function_close", [](ChildDispatch& d, const Request&) { d.window_.requestClose(); }},
    {Match::SubCommand, "function_alert",
     [](ChildDispatch& d, const Request& r) { d.dialogs_.showMessage(r.parameters); }},
    {Match::SubCommand, "function_recording_start",
     [](ChildDispatch& d, const Request&) { d.handlers_.recordingStart(); }},
    {Match::SubCommand, "function_recording_stop",
     [](ChildDispatch& d, const Request&) { d.handlers_.recordingStop(); }},
    {Match::SubCommand, "function_current_page",
     [](ChildDispatch& d, const Request& r) { d.CurrentPage = r.parameters; }},
    {Match::SubCommand, "function_reload_flash",
     [](ChildDispatch& d, const Request& r) { d.ReloadMoviePath = r.parameters; }},
    {Match::SubCommand, "function_copyfile",
     [](ChildDispatch& d, const Request& r) { d.handlers_.copyfile(r.parameters); }},
    {Match::SubCommand, "function_copyfileModal",
     [](ChildDispatch& d, const Request& r) { d.handlers_.copyfileModal(r.parameters); }},
};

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

void childClosingCalls(const ChildDispatch& state, FlashPlayer& mainPlayer) {
    if (!state.ReloadMoviePath.isEmpty()) {
        contentcalls::otherBook(mainPlayer, state.ReloadMoviePath, state.CurrentPage);
    } else if (state.CurrentPage != QLatin1String("0")) {
        contentcalls::goPageLink(mainPlayer, state.CurrentPage);
    }
}
