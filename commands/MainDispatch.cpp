#include "commands/MainDispatch.h"

using commandtable::Match;
using commandtable::Request;
using State = WindowControl::State;

MainDispatch::MainDispatch(WindowControl& window, Dialogs& dialogs, Clock& clock, DebugOutput& debug,
                           MainCommandHandlers& handlers, QString errorCaption)
    : window_(window), dialogs_(dialogs), clock_(clock), debug_(debug), handlers_(handlers),
      queue_(dialogs, debug, std::move(errorCaption), [this](const QString& command, const QString& args) {
          debug_.line(QStringLiteral("[TPlayerForm::FlashPlayerFSCommand] COMMAND: ") + command +
                      QStringLiteral("   ARGS: ") + args);
          commandtable::runFirstMatch(rows(), *this, command, args, true);
      }) {}

void MainDispatch::FlashPlayerFSCommand(const QString& command, const QString& args) {
    queue_.submit(command, args);
}

// In this order: "RunPDF" before the "/" are turned, the other commands, the whole-string window rows, the
// sub-command rows, and "exec" last, so that an "exec" whose argument string names a sub-command runs that.
const MainDispatch::Row MainDispatch::kRows[] = {
    {Match::CommandAsSent, "RunPDF", [](MainDispatch& d, const Request& r) { d.handlers_.RunPDF(r.args); }},
    {Match::Command, "function", [](MainDispatch& d, const Request& r) { d.handlers_.movieCommand(r.args); }},
    {Match::Command, "formcontrol", [](MainDispatch& d, const Request& r) { d.formcontrol(r.args); }},
    {Match::Command, "MoveSkin", [](MainDispatch& d, const Request& r) { d.handlers_.MoveSkin(r.args); }},
    {Match::ArgumentString, "function_full",
     [](MainDispatch& d, const Request&) { d.window_.setWindowState(State::Maximized); }},
    {Match::ArgumentString, "function_close",
     [](MainDispatch& d, const Request&) { d.window_.requestClose(); }},
    {Match::ArgumentString, "function_forward",
     [](MainDispatch& d, const Request&) {
         d.clock_.wait(3000);
         d.window_.bringToFront();
     }},
    {Match::SubCommand, "function_imgcopy",
     [](MainDispatch& d, const Request& r) { d.handlers_.imgcopy(r.parameters); }},
    {Match::SubCommand, "function_doccopy",
     [](MainDispatch& d, const Request& r) { d.handlers_.doccopy(r.parameters); }},
    {Match::SubCommand, "function_copyfile",
     [](MainDispatch& d, const Request& r) { d.handlers_.copyfile(r.parameters); }},
    {Match::SubCommand, "function_copyfileModal",
     [](MainDispatch& d, const Request& r) { d.handlers_.copyfileModal(r.parameters); }},
    {Match::SubCommand, "function_copyfilesDialog",
     [](MainDispatch& d, const Request& r) { d.handlers_.copyfilesDialog(r.parameters); }},
    {Match::SubCommand, "function_LocalSaveText",
     [](MainDispatch& d, const Request& r) { d.handlers_.LocalSaveText(r.parameters); }},
    {Match::SubCommand, "function_saveTextFile",
     [](MainDispatch& d, const Request& r) { d.handlers_.saveTextFile(r.parameters); }},
    {Match::SubCommand, "function_loadTextFile",
     [](MainDispatch& d, const Request& r) { d.handlers_.loadTextFile(r.parameters); }},
    {Match::SubCommand, "function_searchList",
     [](MainDispatch& d, const Request& r) { d.handlers_.searchList(r.parameters); }},
    {Match::SubCommand, "function_InputParameter",
     [](MainDispatch& d, const Request&) { d.handlers_.InputParameter(); }},
    {Match::SubCommand, "function_TxtListSaveToFile",
     [](MainDispatch& d, const Request& r) { d.handlers_.TxtListSaveToFile(r.parameters); }},
    {Match::SubCommand, "function_show",
     [](MainDispatch& d, const Request& r) { d.handlers_.startBookProgram(r.parameters); }},
    {Match::SubCommand, "function_alert",
     [](MainDispatch& d, const Request& r) { d.dialogs_.showMessage(r.parameters); }},
    {Match::SubCommand, "function_scrapsave_start",
     [](MainDispatch& d, const Request& r) { d.handlers_.scrapsaveStart(r.parameters); }},
    {Match::SubCommand, "function_scrapsave_data",
     [](MainDispatch& d, const Request& r) { d.handlers_.scrapsaveData(r.parameters); }},
    {Match::SubCommand, "function_scrapsave_end",
     [](MainDispatch& d, const Request& r) { d.handlers_.scrapsaveEnd(r.parameters); }},
    {Match::SubCommand, "function_recording_start",
     [](MainDispatch& d, const Request&) { d.handlers_.recordingStart(); }},
    {Match::SubCommand, "function_recording_stop",
     [](MainDispatch& d, const Request&) { d.handlers_.recordingStop(); }},
    {Match::Command, "exec", [](MainDispatch& d, const Request& r) { d.handlers_.openFile(r.args); }},
};

// "wsMaximized" and "wsNormal" leave a window already in that state alone; "wmMaximized" always sets it;
// "resize" toggles between normal and maximised and leaves a minimised window alone.
const MainDispatch::FormControlRow MainDispatch::kFormControlRows[] = {
    {"wsMinimized", [](WindowControl& w) { w.setWindowState(State::Minimized); }},
    {"wsMaximized",
     [](WindowControl& w) {
         if (w.windowState() != State::Maximized) {
             w.setWindowState(State::Maximized);
         }
     }},
    {"wsNormal",
     [](WindowControl& w) {
         if (w.windowState() != State::Normal) {
             w.setWindowState(State::Normal);
         }
     }},
    {"wmMaximized", [](WindowControl& w) { w.setWindowState(State::Maximized); }},
    {"Close", [](WindowControl& w) { w.requestClose(); }},
    {"resize",
     [](WindowControl& w) {
         const State state = w.windowState();
         if (state == State::Normal) {
             w.setWindowState(State::Maximized);
         } else if (state == State::Maximized) {
             w.setWindowState(State::Normal);
         }
     }},
};

std::span<const MainDispatch::Row> MainDispatch::rows() {
    return kRows;
}

std::span<const MainDispatch::FormControlRow> MainDispatch::formControlRows() {
    return kFormControlRows;
}

void MainDispatch::formcontrol(const QString& value) {
    commandtable::runFormControl(formControlRows(), window_, value); // "ForceExit" and the rest: no effect
}
