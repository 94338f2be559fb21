// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/MainDispatch.h"

#include "services/recording/QORVViewerControl.h"
#include "services/scrap/ScrapSave.h"

using commandtable::Match;
using commandtable::Text;
using State = WindowControl::State;

// Turns slashes (true), and unlike the pop-up, a command that matches no row is dropped once its
// debug line is written.
MainDispatch::MainDispatch(WindowControl& window, Dialogs& dialogs, Clock& clock, DebugOutput& debug,
                           MainServices& services, QString errorCaption)
    : window_(window), dialogs_(dialogs), clock_(clock), debug_(debug), services_(services),
      queue_(dialogs, debug, std::move(errorCaption), [this](const QString& command, const QString& args) {
          debug_.line(QStringLiteral("[TPlayerForm::FlashPlayerFSCommand] COMMAND: ") + command +
                      QStringLiteral("   ARGS: ") + args);
          // For example, "exec" with "function_alert@@@a/b" has its slashes turned, reaches the
          // alert row before "exec", and shows "a\b", while "RunPDF" with "doc/a.pdf" gets its
          // text unturned.
          commandtable::runFirstMatch(rows(), *this, command, args, true);
      }) {}

void MainDispatch::FlashPlayerFSCommand(const QString& command, const QString& args) {
    queue_.submit(command, args);
}

// Uses the same table and the same slash turning as the live path, so a check sees exactly the row
// and text a command would run.
commandtable::Route<MainDispatch> MainDispatch::route(const QString& command, const QString& args) {
    return commandtable::firstMatch(rows(), command, args, true);
}

// In this order: "RunPDF" before the "/" are turned, the other commands, the whole-string window rows, the
// sub-command rows, and "exec" last, so that an "exec" whose argument string names a sub-command runs that.
const MainDispatch::Row MainDispatch::kRows[] = {
    {Match::CommandAsSent, "RunPDF", Text::ArgumentString,
     [](MainDispatch& d, const QString& t) { d.services_.documents.RunPDF(t); }},
    {Match::Command, "function", Text::ArgumentString,
     [](MainDispatch& d, const QString& t) { d.services_.movies.run(t); }},
    {Match::Command, "formcontrol", Text::ArgumentString,
     [](MainDispatch& d, const QString& t) { d.formcontrol(t); }},
    {Match::Command, "MoveSkin", Text::ArgumentString,
     [](MainDispatch& d, const QString& t) { d.services_.movies.MoveSkin(t); }},
    {Match::ArgumentString, "function_full", Text::None,
     [](MainDispatch& d, const QString&) { d.window_.setWindowState(State::Maximized); }},
    {Match::ArgumentString, "function_close", Text::None,
     [](MainDispatch& d, const QString&) { d.window_.requestClose(); }},
    {Match::ArgumentString, "function_forward", Text::None,
     [](MainDispatch& d, const QString&) {
         // The window is raised only after a wait of 3000 on the clock; meanwhile later commands
         // queue behind this one.
         d.clock_.wait(3000);
         d.window_.bringToFront();
     }},
    {Match::SubCommand, "function_imgcopy", Text::Parameters,
     [](MainDispatch& d, const QString& t) { d.services_.files.imgcopy(t); }},
    {Match::SubCommand, "function_doccopy", Text::Parameters,
     [](MainDispatch& d, const QString& t) { d.services_.files.doccopy(t); }},
    {Match::SubCommand, "function_copyfile", Text::Parameters,
     [](MainDispatch& d, const QString& t) { d.services_.files.copyfile(t); }},
    {Match::SubCommand, "function_copyfileModal", Text::Parameters,
     [](MainDispatch& d, const QString& t) { d.services_.files.copyfileModal(t); }},
    {Match::SubCommand, "function_copyfilesDialog", Text::Parameters,
     [](MainDispatch& d, const QString& t) { d.services_.files.copyfilesDialog(t); }},
    {Match::SubCommand, "function_LocalSaveText", Text::Parameters,
     [](MainDispatch& d, const QString& t) { d.services_.notes.LocalSaveText(t); }},
    {Match::SubCommand, "function_saveTextFile", Text::Parameters,
     [](MainDispatch& d, const QString& t) { d.services_.notes.saveTextFile(t); }},
    {Match::SubCommand, "function_loadTextFile", Text::None,
     [](MainDispatch& d, const QString&) { d.services_.notes.loadTextFile(); }},
    {Match::SubCommand, "function_searchList", Text::Parameters,
     [](MainDispatch& d, const QString& t) { d.services_.lists.searchList(t); }},
    {Match::SubCommand, "function_InputParameter", Text::None,
     [](MainDispatch& d, const QString&) { d.services_.lists.InputParameter(); }},
    {Match::SubCommand, "function_TxtListSaveToFile", Text::Parameters,
     [](MainDispatch& d, const QString& t) { d.services_.lists.TxtListSaveToFile(t); }},
    {Match::SubCommand, "function_show", Text::Parameters,
     [](MainDispatch& d, const QString& t) { d.services_.documents.startBookProgram(t); }},
    {Match::SubCommand, "function_alert", Text::Parameters,
     [](MainDispatch& d, const QString& t) { d.dialogs_.showMessage(t); }},
    {Match::SubCommand, "function_scrapsave_start", Text::Parameters,
     [](MainDispatch& d, const QString& t) { d.services_.scrap.Start(t); }},
    {Match::SubCommand, "function_scrapsave_data", Text::Parameters,
     [](MainDispatch& d, const QString& t) { d.services_.scrap.Data(t); }},
    // Laid out by hand: clang-format 14 (Debian 12) and 19 (Debian 13) break this row differently.
    // clang-format off
    {Match::SubCommand, "function_scrapsave_end", Text::Parameters,
     [](MainDispatch& d, const QString& t) {
         // The only row that hands its service more than the text: ending a scrap save also gets
         // the dialogs and the save-file dialog.
         d.services_.scrap.End(t, d.services_.dialogs, d.services_.fileSaveDialog);
     }},
    // clang-format on
    {Match::SubCommand, "function_recording_start", Text::None,
     [](MainDispatch& d, const QString&) { d.services_.recorder.StartRecording(); }},
    {Match::SubCommand, "function_recording_stop", Text::None,
     [](MainDispatch& d, const QString&) { d.services_.recorder.StopRecording(d.services_.player); }},
    {Match::Command, "exec", Text::ArgumentString,
     [](MainDispatch& d, const QString& t) { d.services_.documents.openFile(t); }},
};

// "wsMaximized" and "wsNormal" leave a window already in that state alone; "wmMaximized" always sets it;
// "resize" toggles between normal and maximised and leaves a minimised window alone.
const MainDispatch::FormControlRow MainDispatch::kFormControlRows[] = {
    {"wsMinimized", [](WindowControl& w) { w.setWindowState(State::Minimized); }},
    {"wsMaximized",
     [](WindowControl& w) {
         // Checks first, so a window that is already maximised gets no setWindowState call;
         // "wmMaximized" below sets the state either way.
         if (w.windowState() != State::Maximized) {
             w.setWindowState(State::Maximized);
         }
     }},
    {"wsNormal",
     [](WindowControl& w) {
         // The same check for the normal state, so a window that is already normal is left
         // untouched.
         if (w.windowState() != State::Normal) {
             w.setWindowState(State::Normal);
         }
     }},
    {"wmMaximized", [](WindowControl& w) { w.setWindowState(State::Maximized); }},
    {"Close", [](WindowControl& w) { w.requestClose(); }},
    {"resize",
     [](WindowControl& w) {
         // Reads the state once: a minimised window, or any state other than these two, passes
         // both branches and nothing happens.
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

// Compares the argument string, with its slashes already turned, whole against the values; any
// value not in the table is ignored.
void MainDispatch::formcontrol(const QString& value) {
    commandtable::runFormControl(formControlRows(), window_, value); // "ForceExit" and the rest: no effect
}
