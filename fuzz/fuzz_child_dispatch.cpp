// SPDX-License-Identifier: GPL-3.0-or-later
// A pop-up window's commands: each input is a short sequence of commands (see FuzzSupport.h for the
// format) run through the real pop-up dispatcher and services, with fakes for dialogs, shell and sound
// device; the pop-up then closes and makes its calls into the main window's movie.
//
// A record's selector picks, in this order, X being the record's text:
//   raw: the command is X up to its first TAB, the argument string the rest;
//   each row of the pop-up's table, reached with X (ChildDispatch::rows(): formcontrol X,
//   QORV function_close@@@X, ...);
//   formcontrol <one of its values, chosen by X's first character, or one the pop-up does not know>;
//   RunPDF X, QORV X and QORV function_full@@@X, which the pop-up does not know: opened by the desktop.
#include "FuzzSupport.h"
#include "commands/ChildDispatch.h"
#include "commands/CommandTable.h"
#include "commands/MainServices.h"
#include "fakes/FakeAudioCapture.h"
#include "fakes/FakeFlashPlayer.h"
#include "fakes/FakePlatform.h"
#include "fakes/FakeShell.h"
#include "fakes/FakeWindow.h"
#include "services/files/FileExport.h"
#include "services/recording/QORVViewerControl.h"

namespace {

using fuzzsupport::Record;

const char* const kUnknownToPopups[] = {"RunPDF", "QORV", "function_full"};
const char* const kOtherFormControlWords[] = {"wsNormal", "resize"};

// A pop-up window as the main window makes one: its own player and dialogs, the main window's recorder.
struct PopupRig {
    explicit PopupRig(const fuzzsupport::Sandbox& box) : dialogs(box.out) {
        environment.exePath = box.app + QStringLiteral("/QORVViewer");
        environment.temp = box.tmp + QLatin1Char('/');
        environment.current = box.app;
        environment.args = QStringList{QStringLiteral("-p"), box.app + QStringLiteral("/book.swf")};
        shell.openAnswers = {Shell::kSuccess, Shell::kFileNotFound};
        audio.toneSamples = 160;
    }

    FakeEnvironment environment;
    FakeFlashPlayer mainPlayer;
    FakeFlashPlayer popupPlayer;
    fuzzsupport::CyclingDialogs dialogs;
    CapturingDebugOutput debug;
    FakeShell shell;
    FakeAudioCapture audio;
    QORVViewerControl recorder{environment, debug, audio, fuzzsupport::keptThreads()};
    SaveDialogState fileSaveDialog = FileExport::initialFileSaveDialog();
    ChildServices services{popupPlayer, dialogs, fileSaveDialog, nullptr, environment, recorder, shell};
    FakeWindow window;
    ChildDispatch dispatch{window, dialogs, debug, services, QStringLiteral("QORVViewer")};

    void send(const Record& record) {
        const QString& x = record.text;
        const auto rows = ChildDispatch::rows();
        const auto formControl = ChildDispatch::formControlRows();
        const int count = 1 + int(rows.size()) + 1 + int(std::size(kUnknownToPopups));
        int index = fuzzsupport::pick(record.selector, count);
        if (index == 0) {
            const qsizetype tab = x.indexOf(QLatin1Char('\t'));
            return dispatch.ShockwaveFlash1FSCommand(x.left(tab), tab < 0 ? QString() : x.mid(tab + 1));
        }
        index -= 1;
        if (index < int(rows.size())) {
            const auto [command, args] = commandtable::commandFor(rows[index], x);
            return dispatch.ShockwaveFlash1FSCommand(command, args);
        }
        index -= int(rows.size());
        if (index == 0) {
            const int words = int(formControl.size() + std::size(kOtherFormControlWords));
            const int word = fuzzsupport::firstChoice(x, words);
            return dispatch.ShockwaveFlash1FSCommand(
                QStringLiteral("formcontrol"),
                word < int(formControl.size())
                    ? QLatin1String(formControl[word].value)
                    : QLatin1String(kOtherFormControlWords[word - formControl.size()]));
        }
        const QLatin1String unknown(kUnknownToPopups[index - 1]);
        if (unknown == QLatin1String("function_full")) {
            return dispatch.ShockwaveFlash1FSCommand(QStringLiteral("QORV"),
                                                     unknown + QStringLiteral("@@@") + x);
        }
        dispatch.ShockwaveFlash1FSCommand(unknown, x);
    }

    // The pop-up goes: the recorder forgets its player, the main window's movie gets the closing calls.
    void close() {
        recorder.forgetPlayer(popupPlayer);
        childClosingCalls(dispatch, mainPlayer);
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::initApplication();
    fuzzsupport::sandbox();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::Sandbox& box = fuzzsupport::sandbox();
    {
        PopupRig rig(box);
        for (const Record& record : fuzzsupport::records(data, size, 16)) {
            rig.send(record);
        }
        rig.close();
    }
    box.reset();
    return 0;
}
