// The main window's commands: each input is a short sequence of commands (see FuzzSupport.h for the
// format) run through the real dispatcher and services, with fake player, dialogs, drives, shell,
// registry and sound device, in a folder tree that is put back after every input.
//
// Selectors (the record's first byte) and the command they send, X being the record's text:
//   A  raw: the command is X up to its first TAB, the argument string the rest
//   B  RunPDF X        C  function X        D  function PopUpForm@@@X     E  function LoadForm@@@X
//   F  function CaptureForm@@@X             G  formcontrol X              H  formcontrol <word chosen by X>
//   I  MoveSkin X      J  exec X            K  function_full X            L  function_close X
//   M  function_forward X
// and QORV <sub-command>@@@X for
//   N imgcopy  O doccopy  P copyfile  Q copyfileModal  R copyfilesDialog  S LocalSaveText  T saveTextFile
//   U loadTextFile  V searchList  W InputParameter  X TxtListSaveToFile  Y show  Z alert
//   a scrapsave_start  b scrapsave_data  c scrapsave_end  d recording_start  e recording_stop
#include "FuzzSupport.h"
#include "app/MainServices.h"
#include "bridge/MainDispatch.h"
#include "fakes/FakeAudioCapture.h"
#include "fakes/FakeDrives.h"
#include "fakes/FakeFlashPlayer.h"
#include "fakes/FakePlatform.h"
#include "fakes/FakePopups.h"
#include "fakes/FakeShell.h"
#include "fakes/FakeWindow.h"
#include "fakes/MemoryRegistry.h"
#include "popup/MovieCommands.h"
#include "services/recording/QORVViewerControl.h"
#include "services/scrap/ScrapSave.h"

#include <memory>

namespace {

using fuzzsupport::Record;

const char* const kSubCommands[] = {
    "function_imgcopy",        "function_doccopy",           "function_copyfile",
    "function_copyfileModal",  "function_copyfilesDialog",   "function_LocalSaveText",
    "function_saveTextFile",   "function_loadTextFile",      "function_searchList",
    "function_InputParameter", "function_TxtListSaveToFile", "function_show",
    "function_alert",          "function_scrapsave_start",   "function_scrapsave_data",
    "function_scrapsave_end",  "function_recording_start",   "function_recording_stop",
};
constexpr int kFixedTemplates = 13;
constexpr int kTemplates = kFixedTemplates + static_cast<int>(std::size(kSubCommands));

const char* const kFormControlWords[] = {"wsMinimized", "wsMaximized", "wsNormal", "wmMaximized",
                                         "Close",       "resize",      "ForceExit"};

// The services, except that a scrap end is skipped for a picture too large to paint quickly (larger ones
// are still refused by the scrap itself).
class CappedServices : public MainServices {
public:
    CappedServices(const MainServiceParts& parts, const ScrapSave& scrap)
        : MainServices(parts), scrap_(scrap) {}
    void scrapsaveEnd(const QString& p) override {
        if (!fuzzsupport::tooSlowToPaint(scrap_)) {
            MainServices::scrapsaveEnd(p);
        }
    }

private:
    const ScrapSave& scrap_;
};

// The main window's parts as the window wires them, with fakes for everything outside.
struct MainWindowRig {
    explicit MainWindowRig(const fuzzsupport::Sandbox& box) : dialogs(box.out) {
        environment.exePath = box.app + QStringLiteral("/QORVViewer");
        environment.temp = box.tmp + QLatin1Char('/');
        environment.current = box.app;
        environment.args = QStringList{QStringLiteral("-p"), box.app + QStringLiteral("/book.swf")};
        drives.table = {{box.root + QStringLiteral("/nodrive/"), false}, {box.usb + QLatin1Char('/'), true}};
        registry.keys.insert(QStringLiteral("HKCU\\Software\\Adobe\\Acrobat Reader\\9.0\\InstallPath"),
                             box.app + QStringLiteral("\\docs"));
        // Some opens fail, and one program is found, before the defaults take over.
        shell.openAnswers = {Shell::kSuccess, Shell::kFileNotFound, Shell::kNoAssociation};
        shell.findAnswers = {{Shell::kSuccess, QStringLiteral("/usr/bin/reader")},
                             {Shell::kFileNotFound, {}}};
        // A short tone, then the device waits like a silent room until the recording stops.
        audio.toneSamples = 160;
    }

    FakeEnvironment environment;
    FakeFlashPlayer player;
    fuzzsupport::CyclingDialogs dialogs;
    CapturingDebugOutput debug;
    FakeDrives drives;
    FakeShell shell;
    MemoryRegistry registry;
    FakeAudioCapture audio;
    QORVViewerControl recorder{environment, debug, audio};
    ScrapSave scrap{debug, qsizetype(1) << 16};
    FakePopupHost popups;
    SaveDialogState fileSaveDialog = FileExport::initialFileSaveDialog();
    SaveDialogState imgSaveDialog = FileExport::initialImgSaveDialog();
    QStringList allowedFolders;
    CappedServices services{MainServiceParts{player, dialogs, environment, debug, drives, shell, registry,
                                             nullptr, fileSaveDialog, imgSaveDialog, scrap, recorder, popups,
                                             [this] { return dispatch.SkinMoviePath(); },
                                             [this](const QString& folder) { allowedFolders << folder; }},
                            scrap};
    FakeWindow window;
    InstantClock clock;
    MainDispatch dispatch{window, dialogs, clock, debug, services, QStringLiteral("QORVViewer")};

    void send(const Record& record) {
        const QString& x = record.text;
        const int index = fuzzsupport::pick(record.selector, kTemplates);
        switch (index) {
        case 0: {
            const qsizetype tab = x.indexOf(QLatin1Char('\t'));
            dispatch.FlashPlayerFSCommand(x.left(tab), tab < 0 ? QString() : x.mid(tab + 1));
            return;
        }
        case 1:
            return dispatch.FlashPlayerFSCommand(QStringLiteral("RunPDF"), x);
        case 2:
            return dispatch.FlashPlayerFSCommand(QStringLiteral("function"), x);
        case 3:
            return dispatch.FlashPlayerFSCommand(QStringLiteral("function"),
                                                 QStringLiteral("PopUpForm@@@") + x);
        case 4:
            return dispatch.FlashPlayerFSCommand(QStringLiteral("function"),
                                                 QStringLiteral("LoadForm@@@") + x);
        case 5:
            return dispatch.FlashPlayerFSCommand(QStringLiteral("function"),
                                                 QStringLiteral("CaptureForm@@@") + x);
        case 6:
            return dispatch.FlashPlayerFSCommand(QStringLiteral("formcontrol"), x);
        case 7: {
            const int word = fuzzsupport::firstChoice(x, static_cast<int>(std::size(kFormControlWords)));
            return dispatch.FlashPlayerFSCommand(QStringLiteral("formcontrol"),
                                                 QLatin1String(kFormControlWords[word]));
        }
        case 8:
            return dispatch.FlashPlayerFSCommand(QStringLiteral("MoveSkin"), x);
        case 9:
            return dispatch.FlashPlayerFSCommand(QStringLiteral("exec"), x);
        case 10:
            return dispatch.FlashPlayerFSCommand(QStringLiteral("QORV"), QStringLiteral("function_full") + x);
        case 11:
            return dispatch.FlashPlayerFSCommand(QStringLiteral("QORV"),
                                                 QStringLiteral("function_close") + x);
        case 12:
            return dispatch.FlashPlayerFSCommand(QStringLiteral("QORV"),
                                                 QStringLiteral("function_forward") + x);
        default:
            return dispatch.FlashPlayerFSCommand(QStringLiteral("QORV"),
                                                 QLatin1String(kSubCommands[index - kFixedTemplates]) +
                                                     QStringLiteral("@@@") + x);
        }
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
        MainWindowRig rig(box);
        for (const Record& record : fuzzsupport::records(data, size, 16)) {
            rig.send(record);
        }
    }
    box.reset();
    return 0;
}
