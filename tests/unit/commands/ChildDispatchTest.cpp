// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/ChildDispatch.h"
#include "services/recording/QORVViewerControl.h"
#include "unit/fakes/FakeAudioCapture.h"
#include "unit/fakes/FakeDialogs.h"
#include "unit/fakes/FakeFlashPlayer.h"
#include "unit/fakes/FakePlatform.h"
#include "unit/fakes/FakeShell.h"
#include "unit/fakes/FakeWindow.h"

#include <gtest/gtest.h>

namespace {

// Members are built in the order declared, so recorder, fileSaveDialog, services and dispatch come
// after the fakes they take references to. Moving a line up would hand them members not yet built.
struct Rig {
    FakeWindow window;
    FakeDialogs dialogs;
    CapturingDebugOutput debug;
    FakeEnvironment environment;
    FakeFlashPlayer player;
    FakeShell shell;
    FakeAudioCapture audio;
    QORVViewerControl recorder{environment, debug, audio};
    SaveDialogState fileSaveDialog{"fileSaveDialog", "PDF 파일|*.pdf", {}};
    ChildServices services{player, dialogs, fileSaveDialog, nullptr, environment, recorder, shell};
    ChildDispatch dispatch{window, dialogs, debug, services, "QORVViewer"};
};

} // namespace

// The route's text is what follows the first "@@@", kept whole:
// "function_copyfileModal@@@d@@@a.pdf" gives "d@@@a.pdf", and "function_close@@@anything" gives an
// empty text. formcontrol takes the whole argument.
TEST(ChildDispatch, RoutingTable) {
    struct Case {
        QString command, args;
        QString route; // the row and the text its handler gets; empty for the desktop
    };
    const QList<Case> cases = {
        {"formcontrol", "wsMinimized", "formcontrol(wsMinimized)"},
        {"x", "function_close@@@anything", "function_close()"},
        {"x", "function_alert@@@a/b", "function_alert(a/b)"},
        {"x", "function_recording_start", "function_recording_start()"},
        {"x", "function_recording_stop", "function_recording_stop()"},
        {"x", "function_current_page@@@7", "function_current_page(7)"},
        {"x", "function_reload_flash@@@a/b.swf", "function_reload_flash(a/b.swf)"},
        {"x", "function_copyfile@@@docs/a.pdf", "function_copyfile(docs/a.pdf)"},
        {"x", "function_copyfileModal@@@d@@@a.pdf", "function_copyfileModal(d@@@a.pdf)"},
        {"RunPDF", "doc.pdf", ""},
        {"function", "PopUpForm@@@p.swf", ""},
        {"x", "function_full", ""},
        {"x", "function_saveTextFile@@@n@@@f", ""},
    };
    for (const Case& c : cases) {
        const auto route = ChildDispatch::route(c.command, c.args);
        EXPECT_EQ(route.row ? QLatin1String(route.row->name) + "(" + route.text + ")" : QString(), c.route)
            << c.command.toStdString() << " / " << c.args.toStdString();
        // The command's debug line comes first, whatever its service writes after it.
        Rig rig;
        // Each case dispatches in a fresh Rig, so debug lines and shell calls from one case cannot
        // show up in the next.
        rig.dispatch.ShockwaveFlash1FSCommand(c.command, c.args);
        ASSERT_FALSE(rig.debug.lines.isEmpty());
        EXPECT_EQ(rig.debug.lines[0],
                  "[TChildForm::ShockwaveFlash1FSCommand] COMMAND: " + c.command + "   ARGS: " + c.args);
        // What no row takes is handed to the desktop to open.
        EXPECT_EQ(rig.shell.calls,
                  c.route.isEmpty() ? QStringList{"open(open|" + c.args + "||)"} : QStringList())
            << c.args.toStdString();
    }
}

// Window actions are joined with the dialogs shown, in that order. "wmMaximized" maximizes like
// "wsMaximized", while "wsNormal" and "resize" change nothing the fakes record.
TEST(ChildDispatch, WindowRows) {
    const std::pair<QString, QStringList> cases[] = {
        {"formcontrol|wsMinimized", {"state(minimized)"}},
        {"formcontrol|wsMaximized", {"state(maximized)"}},
        {"formcontrol|wmMaximized", {"state(maximized)"}},
        {"formcontrol|Close", {"close"}},
        {"formcontrol|wsNormal", {}},
        {"formcontrol|resize", {}},
        {"x|function_close@@@anything", {"close"}},
        {"x|function_alert@@@a/b", {"showMessage(a/b)"}},
    };
    for (const auto& [commandAndArgs, effects] : cases) {
        Rig rig;
        const QStringList parts = commandAndArgs.split('|');
        rig.dispatch.ShockwaveFlash1FSCommand(parts[0], parts[1]);
        EXPECT_EQ(rig.window.actions + rig.dialogs.shown, effects) << commandAndArgs.toStdString();
    }
}

// After the commands are sent, childClosingCalls reports to the main player the last page seen,
// paired with the last movie loaded if there was one. For example, "b/c.swf" then page 3 gives
// otherBook_QORV with b/c.swf and 3. Page 0 gives no call. An empty reload after "x.swf" leaves
// page 12 to go as goPageLink_QORV.
TEST(ChildDispatch, ClosingCalls) {
    struct Case {
        QStringList commands; // argument strings sent before closing
        QStringList calls;
    };
    const QString page12 =
        "<invoke name=\"goPageLink_QORV\" returntype=\"xml\"><arguments><string>12</string>"
        "<string>false</string></arguments></invoke>";
    const QString other =
        "<invoke name=\"otherBook_QORV\" returntype=\"xml\"><arguments><string>b/c.swf</string>"
        "<string>3</string><string>false</string></arguments></invoke>";
    const QList<Case> cases = {
        {{}, {}},
        {{"function_current_page@@@12"}, {"CallFunction(" + page12 + ")"}},
        {{"function_current_page@@@0"}, {}},
        {{"function_reload_flash@@@b/c.swf", "function_current_page@@@3"}, {"CallFunction(" + other + ")"}},
        {{"function_reload_flash@@@x.swf", "function_reload_flash@@@", "function_current_page@@@12"},
         {"CallFunction(" + page12 + ")"}},
    };
    for (const Case& c : cases) {
        Rig rig;
        for (const QString& args : c.commands) {
            rig.dispatch.ShockwaveFlash1FSCommand("x", args);
        }
        // A separate player stands for the main window's, so the calls checked are only those made
        // on it, not on the rig's own player.
        FakeFlashPlayer main;
        childClosingCalls(rig.dispatch, main);
        EXPECT_EQ(main.calls, c.calls) << c.commands.join(' ').toStdString();
    }
}
