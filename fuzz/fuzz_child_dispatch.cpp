// A pop-up window's commands: each input is a short sequence of commands (see FuzzSupport.h for the
// format) run through the real pop-up dispatcher and services, with fakes for dialogs, shell and sound
// device; the pop-up then closes and makes its calls into the main window's movie.
//
// Selectors (the record's first byte) and the command they send, X being the record's text:
//   A  raw: the command is X up to its first TAB, the argument string the rest
//   B  formcontrol X   C  formcontrol <word chosen by X>   D  RunPDF X   E  QORV X (anything else: opened)
// and QORV <name>@@@X for
//   F function_close  G function_alert  H function_recording_start  I function_recording_stop
//   J function_current_page  K function_reload_flash  L function_copyfile  M function_copyfileModal
//   N function_full (not a pop-up command: opened)
#include "FuzzSupport.h"
#include "app/MainServices.h"
#include "fakes/FakeAudioCapture.h"
#include "fakes/FakeFlashPlayer.h"
#include "fakes/FakePlatform.h"
#include "fakes/FakeShell.h"
#include "fakes/FakeWindow.h"
#include "popup/ChildDispatch.h"
#include "services/files/FileExport.h"
#include "services/recording/QORVViewerControl.h"

namespace {

using fuzzsupport::Record;

const char* const kSubCommands[] = {
    "function_close",          "function_alert",         "function_recording_start",
    "function_recording_stop", "function_current_page",  "function_reload_flash",
    "function_copyfile",       "function_copyfileModal", "function_full",
};
constexpr int kFixedTemplates = 5;
constexpr int kTemplates = kFixedTemplates + static_cast<int>(std::size(kSubCommands));

const char* const kFormControlWords[] = {"wsMinimized", "wsMaximized", "wsNormal",
                                         "wmMaximized", "Close",       "resize"};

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
    QORVViewerControl recorder{environment, debug, audio};
    SaveDialogState fileSaveDialog = FileExport::initialFileSaveDialog();
    ChildServices services{popupPlayer, dialogs, fileSaveDialog, nullptr, environment, recorder, shell};
    FakeWindow window;
    ChildDispatch dispatch{window, dialogs, debug, services, QStringLiteral("QORVViewer")};

    void send(const Record& record) {
        const QString& x = record.text;
        const int index = fuzzsupport::pick(record.selector, kTemplates);
        switch (index) {
        case 0: {
            const qsizetype tab = x.indexOf(QLatin1Char('\t'));
            dispatch.ShockwaveFlash1FSCommand(x.left(tab), tab < 0 ? QString() : x.mid(tab + 1));
            return;
        }
        case 1:
            return dispatch.ShockwaveFlash1FSCommand(QStringLiteral("formcontrol"), x);
        case 2: {
            const int word = fuzzsupport::firstChoice(x, static_cast<int>(std::size(kFormControlWords)));
            return dispatch.ShockwaveFlash1FSCommand(QStringLiteral("formcontrol"),
                                                     QLatin1String(kFormControlWords[word]));
        }
        case 3:
            return dispatch.ShockwaveFlash1FSCommand(QStringLiteral("RunPDF"), x);
        case 4:
            return dispatch.ShockwaveFlash1FSCommand(QStringLiteral("QORV"), x);
        default:
            return dispatch.ShockwaveFlash1FSCommand(QStringLiteral("QORV"),
                                                     QLatin1String(kSubCommands[index - kFixedTemplates]) +
                                                         QStringLiteral("@@@") + x);
        }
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
