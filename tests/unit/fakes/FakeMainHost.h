// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeAudioCapture.h"
#include "FakeDialogs.h"
#include "FakeDrives.h"
#include "FakeFlashPlayer.h"
#include "FakePlatform.h"
#include "FakePopups.h"
#include "FakeShell.h"
#include "FakeWindow.h"
#include "MemoryRegistry.h"
#include "commands/MainDispatch.h"
#include "commands/MainServices.h"
#include "services/files/FileExport.h"
#include "services/recording/QORVViewerControl.h"
#include "services/scrap/ScrapSave.h"

#include <memory>

// What a test, benchmark or fuzz target puts in the place of a fake. Leave a field empty for the fake that
// FakeMainHost keeps itself.
struct FakeMainHostParts {
    Dialogs* dialogs = nullptr;                   // the host's FakeDialogs
    DebugOutput* debug = nullptr;                 // the host's CapturingDebugOutput
    AudioCapture* audio = nullptr;                // the host's FakeAudioCapture
    RecordingWorkers* recordingWorkers = nullptr; // a thread per recording, as in the application
    CopyProgress* copyProgress = nullptr;
    qsizetype scrapMaxPixelText = ScrapSave::defaultMaxPixelText;
};

// The main window's command path as the window wires it, the real MainDispatch and MainServices, with fakes
// for the player, drives, shell, registry, sound device, pop-ups, window and clock. The folders and the
// drive table are the test's to fill before it sends commands (nothing reads them while the host is made).
class FakeMainHost {
public:
    explicit FakeMainHost(const FakeMainHostParts& parts = {})
        : dialogsInUse_(parts.dialogs ? *parts.dialogs : dialogs),
          debugInUse_(parts.debug ? *parts.debug : debug), scrap(debugInUse_, parts.scrapMaxPixelText) {
        recorder = std::make_unique<QORVViewerControl>(
            environment, debugInUse_, parts.audio ? *parts.audio : audio,
            parts.recordingWorkers ? *parts.recordingWorkers : threadPerWorker());
        const MainServiceParts serviceParts{.player = player,
                                            .dialogs = dialogsInUse_,
                                            .environment = environment,
                                            .debug = debugInUse_,
                                            .drives = drives,
                                            .shell = shell,
                                            .registry = registry,
                                            .copyProgress = parts.copyProgress,
                                            .fileSaveDialog = fileSaveDialog,
                                            .imgSaveDialog = imgSaveDialog,
                                            .scrap = scrap,
                                            .recorder = *recorder,
                                            .popups = popups};
        services = std::make_unique<MainServices>(serviceParts);
        dispatch = std::make_unique<MainDispatch>(window, dialogsInUse_, clock, debugInUse_, *services,
                                                  QStringLiteral("QORVViewer"));
    }
    FakeMainHost(const FakeMainHost&) = delete;
    FakeMainHost& operator=(const FakeMainHost&) = delete;

    // The movie sends fscommand(command, args).
    void send(const QString& command, const QString& args) { dispatch->FlashPlayerFSCommand(command, args); }
    // The movie sends fscommand("QORV", args), the way books send their sub-commands.
    void send(const QString& args) { send(QStringLiteral("QORV"), args); }

    FakeEnvironment environment;
    FakeFlashPlayer player;
    FakeDialogs dialogs;
    CapturingDebugOutput debug;
    FakeAudioCapture audio;

private:
    Dialogs& dialogsInUse_;
    DebugOutput& debugInUse_;

public:
    FakeDrives drives;
    FakeShell shell;
    MemoryRegistry registry;
    ScrapSave scrap;
    FakePopupHost popups;
    SaveDialogState fileSaveDialog = FileExport::initialFileSaveDialog();
    SaveDialogState imgSaveDialog = FileExport::initialImgSaveDialog();
    FakeWindow window;
    InstantClock clock;
    std::unique_ptr<QORVViewerControl> recorder;
    std::unique_ptr<MainServices> services;
    std::unique_ptr<MainDispatch> dispatch;
};
