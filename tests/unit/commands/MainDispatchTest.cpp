// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/MainDispatch.h"
#include "core/QorvError.h"
#include "unit/fakes/FakeMainHost.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The dialogs of the fake host, with a hook into the alert box: it can fail, or wait while the movie
// sends more commands.
class AlertHookDialogs : public FakeDialogs {
public:
    // The text is recorded through the fake before the hook runs, so a hook that throws still
    // leaves "showMessage(text)" in the record. A hook that sends commands runs while this alert
    // is still open.
    void showMessage(const QString& text) override {
        FakeDialogs::showMessage(text);
        if (onAlert) {
            onAlert();
        }
    }
    // Empty unless a test sets it. Tests use it to throw, or to send more commands; a hook may set
    // it back to nullptr from inside itself.
    std::function<void()> onAlert;
};

// A fresh host for each case, so that window actions, debug lines and dialog records never carry
// over between cases. dialogs is declared before host, so it is built first and host can take its
// address; the three references alias parts of host.
struct Rig {
    AlertHookDialogs dialogs;
    FakeMainHost host{{.dialogs = &dialogs}};
    FakeWindow& window = host.window;
    CapturingDebugOutput& debug = host.debug;
    MainDispatch& dispatch = *host.dispatch;
};

// The row a command reaches and the text its handler gets, as "row(text)"; empty when no row takes it.
QStringList routeOf(const QString& command, const QString& args) {
    // route gives the row a command reaches, null when none takes it, and the text that row's
    // handler gets. A one-element list lets a case write {} for "no row".
    const auto route = MainDispatch::route(command, args);
    if (!route.row) {
        return {};
    }
    return {QLatin1String(route.row->name) + "(" + route.text + ")"};
}

} // namespace

TEST(MainDispatch, EachCommandReachesItsRowWithTheRightText) {
    struct Case {
        QString command, args;
        QStringList route;
    };
    // The handler text is the row's own argument, or what follows the sub-command's name and first
    // "@@@". Most rows turn '/' into '\', but RunPDF keeps "docs/a.pdf". "function_full" matches
    // while "function_full@@@" reaches no row. "FUNCTION" and "exec" fall back to the sub-command
    // in the arguments, so "function_alert@@@hi" reaches function_alert(hi).
    const QList<Case> cases = {
        {"RunPDF", "page=3@@@docs/a.pdf", {"RunPDF(page=3@@@docs/a.pdf)"}},
        {"function", "PopUpForm@@@a/b.swf", {"function(PopUpForm@@@a\\b.swf)"}},
        {"function", "a/b", {"function(a\\b)"}},
        {"formcontrol", "wsMinimized", {"formcontrol(wsMinimized)"}},
        {"MoveSkin", "skin/s.swf", {"MoveSkin(skin\\s.swf)"}},
        {"x", "function_full", {"function_full()"}},
        {"x", "function_full@@@", {}},
        {"x", "function_close", {"function_close()"}},
        {"x", "function_forward", {"function_forward()"}},
        {"x", "function_imgcopy@@@p/1.jpg", {"function_imgcopy(p\\1.jpg)"}},
        {"x", "function_doccopy@@@d.hwp", {"function_doccopy(d.hwp)"}},
        {"x", "function_copyfile@@@a@@@b", {"function_copyfile(a@@@b)"}},
        {"x", "function_copyfileModal@@@data/@@@a.pdf", {"function_copyfileModal(data\\@@@a.pdf)"}},
        {"x", "function_copyfilesDialog@@@a;b", {"function_copyfilesDialog(a;b)"}},
        {"x", "function_LocalSaveText@@@n@@@f@@@x", {"function_LocalSaveText(n@@@f@@@x)"}},
        {"x", "function_saveTextFile@@@see/page@@@n.txt", {"function_saveTextFile(see\\page@@@n.txt)"}},
        {"x", "function_loadTextFile", {"function_loadTextFile()"}},
        {"x", "function_searchList@@@notes/2012", {"function_searchList(notes\\2012)"}},
        {"x", "function_InputParameter@@@ignored", {"function_InputParameter()"}},
        {"x", "function_TxtListSaveToFile@@@a@@@b", {"function_TxtListSaveToFile(a@@@b)"}},
        {"x", "function_show@@@player.exe@@@movie.wmv", {"function_show(player.exe@@@movie.wmv)"}},
        {"x", "function_alert@@@see/page", {"function_alert(see\\page)"}},
        {"x", "function_scrapsave_start@@@2,1", {"function_scrapsave_start(2,1)"}},
        {"x", "function_scrapsave_data@@@0,FF0000", {"function_scrapsave_data(0,FF0000)"}},
        {"x", "function_scrapsave_end", {"function_scrapsave_end()"}},
        {"x", "function_recording_start", {"function_recording_start()"}},
        {"x", "function_recording_stop@@@x", {"function_recording_stop()"}},
        {"exec", "tool.exe@@@/s@@@a.txt", {"exec(tool.exe@@@\\s@@@a.txt)"}},
        // Sub-command rows come before "exec".
        {"exec", "function_alert@@@hi", {"function_alert(hi)"}},
        // Other capitalisation is not recognised; only the argument string can still match a row.
        {"Function", "PopUpForm@@@a", {}},
        {"FormControl", "wsMinimized", {}},
        {"FUNCTION", "function_full", {"function_full()"}},
        {"exec", "", {"exec()"}},
        {"", "", {}},
        {"unknown", "@@@x", {}},
    };
    // Each case checks the route without running anything, then runs the command on a new Rig. The
    // first debug line must be the command's own log line, "COMMAND: c   ARGS: a", even when the
    // handler logs more lines after it.
    for (const Case& c : cases) {
        EXPECT_EQ(routeOf(c.command, c.args), c.route)
            << c.command.toStdString() << " / " << c.args.toStdString();
        // The command's debug line comes first, whatever its service writes after it.
        Rig rig;
        rig.dispatch.FlashPlayerFSCommand(c.command, c.args);
        ASSERT_FALSE(rig.debug.lines.isEmpty());
        EXPECT_EQ(rig.debug.lines[0],
                  "[TPlayerForm::FlashPlayerFSCommand] COMMAND: " + c.command + "   ARGS: " + c.args);
    }
}

TEST(MainDispatch, WindowRowsActOnTheWindow) {
    const std::pair<QString, QStringList> cases[] = {
        {"function_full", {"state(maximized)"}},
        {"function_close", {"close"}},
        {"function_forward", {"front"}},
        {"function_alert@@@see/page", {"showMessage(see\\page)"}},
    };
    // Window actions and dialog records are joined into one list. Each args string must give
    // exactly its listed effects and nothing else: function_alert shows "see\page" and does not
    // touch the window.
    for (const auto& [args, effects] : cases) {
        Rig rig;
        rig.dispatch.FlashPlayerFSCommand("x", args);
        EXPECT_EQ(rig.window.actions + rig.dialogs.shown, effects) << args.toStdString();
    }
}

TEST(MainDispatch, FormControlValues) {
    using S = WindowControl::State;
    struct Case {
        S before;
        QString value;
        S after;
        int stateChanges;
    };
    // stateChanges counts window actions. wsMinimized and wmMaximized act even when the window is
    // already in that state. wsMaximized and wsNormal act only when the state differs. resize
    // swaps Normal and Maximized and does nothing when minimized. "ForceExit" and the lower-case
    // "wsmaximized" do nothing.
    const Case cases[] = {
        {S::Normal, "wsMinimized", S::Minimized, 1},    {S::Minimized, "wsMinimized", S::Minimized, 1},
        {S::Normal, "wsMaximized", S::Maximized, 1},    {S::Maximized, "wsMaximized", S::Maximized, 0},
        {S::Maximized, "wsNormal", S::Normal, 1},       {S::Normal, "wsNormal", S::Normal, 0},
        {S::Maximized, "wmMaximized", S::Maximized, 1}, {S::Normal, "resize", S::Maximized, 1},
        {S::Maximized, "resize", S::Normal, 1},         {S::Minimized, "resize", S::Minimized, 0},
        {S::Normal, "ForceExit", S::Normal, 0},         {S::Normal, "wsmaximized", S::Normal, 0},
    };
    for (const Case& c : cases) {
        Rig rig;
        rig.window.state = c.before;
        rig.dispatch.FlashPlayerFSCommand("formcontrol", c.value);
        EXPECT_EQ(rig.window.state, c.after) << c.value.toStdString();
        EXPECT_EQ(rig.window.actions.size(), c.stateChanges) << c.value.toStdString();
    }
    Rig rig;
    // Close is checked apart from the loop because it records an action, "close", rather than a
    // state.
    rig.dispatch.FlashPlayerFSCommand("formcontrol", "Close");
    EXPECT_EQ(rig.window.actions, QStringList{"close"});
}

TEST(MainDispatch, ForwardWaitsThreeSecondsThenBringsTheWindowForward) {
    Rig rig;
    rig.dispatch.FlashPlayerFSCommand("x", "function_forward");
    // The fake clock lists each requested wait in milliseconds: one wait of 3000 and then one
    // "front" action.
    EXPECT_EQ(rig.host.clock.waited, QList<int>{3000});
    EXPECT_EQ(rig.window.actions, QStringList{"front"});
}

TEST(MainDispatch, AFailureShowsTheErrorBoxAndTheNextCommandRuns) {
    Rig rig;
    // The hook throws once the alert's text is recorded. The failure must become an error box
    // titled "QORVViewer", with a full stop added to its text, and the next command must still
    // maximise the window.
    rig.dialogs.onAlert = [] { throw QorvError("Division by zero"); };
    rig.dispatch.FlashPlayerFSCommand("x", "function_alert@@@x");
    rig.dispatch.FlashPlayerFSCommand("x", "function_full");
    EXPECT_EQ(rig.dialogs.shown, QStringList({"showMessage(x)", "errorBox(QORVViewer|Division by zero.)"}));
    EXPECT_EQ(rig.window.state, WindowControl::State::Maximized);
}

TEST(MainDispatch, ErrorBoxTextGetsAFullStopAfterCharactersAboveIt) {
    // A full stop is added only when the last character's code is above '.'. '/' and '2' and
    // Hangul get one; '.', '!', '-' and space are at or below it and stay as they are; an empty
    // text stays empty.
    const std::pair<QString, QString> cases[] = {
        {"abc", "abc."}, {"abc.", "abc."}, {"abc!", "abc!"}, {"abc-", "abc-"}, {"abc/", "abc/."},
        {"2", "2."},     {"", ""},         {"끝", "끝."},    {"a ", "a "},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(MainDispatch::errorBoxText(in), out) << in.toStdString();
    }
}

// The two commands are sent from inside the first alert, while it is still open. They run only
// after it returns, which is why "dialog closed" comes before "showMessage(second)". There are
// three debug lines, one for each command.
TEST(MainDispatch, CommandsArrivingWhileOneWaitsRunAfterItInOrder) {
    Rig rig;
    // The alert box waits for the reader; two commands arrive meanwhile.
    rig.dialogs.onAlert = [&] {
        // The hook is cleared first, so that the second alert does not run it again and send more
        // commands without end.
        rig.dialogs.onAlert = nullptr;
        rig.dispatch.FlashPlayerFSCommand("x", "function_alert@@@second");
        rig.dispatch.FlashPlayerFSCommand("x", "function_close");
        rig.dialogs.shown << "dialog closed";
    };
    rig.dispatch.FlashPlayerFSCommand("x", "function_alert@@@first");
    EXPECT_EQ(rig.dialogs.shown + rig.window.actions,
              QStringList({"showMessage(first)", "dialog closed", "showMessage(second)", "close"}));
    EXPECT_EQ(rig.debug.lines.size(), 3);
}
