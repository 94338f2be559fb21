// SPDX-License-Identifier: GPL-3.0-or-later
// No sound-capture device: the movie's recording start, from the main window or a pop-up, ends in the
// standard error box; the stop that follows makes no call into the movie, and nothing is written or
// counted, so the next start fails the same way rather than as busy.

#include "commands/ChildDispatch.h"
#include "platform/linux/PulseAudioCapture.h"
#include "unit/fakes/QStringPrinting.h"
#include "unit/faults/FaultHost.h"

#include <QCoreApplication>
#include <functional>
#include <gtest/gtest.h>

namespace {

using faulthost::MainHost;

// One way to produce a capture that cannot open. make receives a folder path so that a device can
// aim at a socket inside the temporary folder of its own run.
struct Device {
    const char* name;
    std::function<std::unique_ptr<AudioCapture>(const QString& folder)> make;
};

// Only this prefix is compared against the last dialog record. The text after the colon is free,
// so the fake's own tail and whatever the sound-server capture appends both match it.
const QString kStartFailure =
    QStringLiteral("errorBox(QORVViewer|The sound-capture device cannot be opened: ");

TEST(NoAudioDevice, StartFailsInTheErrorBoxAndTheStopMakesNoCall) {
    const Device devices[] = {
        {"no capture device",
         [](const QString&) {
             // The fake is given an open error, so opening it fails with exactly this message,
             // which begins with the compared prefix.
             auto capture = std::make_unique<FakeAudioCapture>();
             capture->openError = QStringLiteral("The sound-capture device cannot be opened: none present");
             return std::unique_ptr<AudioCapture>(std::move(capture));
         }},
        {"sound server unreachable",
         [](const QString& folder) {
             // The address is a unix socket named "none" inside a freshly created, empty temporary
             // folder. Nothing listens there, so the connection to the sound server cannot
             // succeed.
             return std::unique_ptr<AudioCapture>(std::make_unique<PulseAudioCapture>(
                 QStringLiteral("unix:") + folder + QStringLiteral("/none")));
         }},
    };
    for (const Device& device : devices) {
        // Each device runs twice, once with the main window sending and once with a pop-up
        // sending, so there are four runs in all.
        for (const bool fromPopup : {false, true}) {
            SCOPED_TRACE(std::string(device.name) + (fromPopup ? ", pop-up" : ", main window"));
            // A new folder for each run means the socket path of the second device never exists.
            QTemporaryDir socketFolder;
            const std::unique_ptr<AudioCapture> capture = device.make(socketFolder.path());
            // capture is declared before host, so it is destroyed after host and outlives every
            // use the host can make of the pointer.
            MainHost host(nullptr, capture.get());
            FakeFlashPlayer popupPlayer;
            FakeDialogs popupDialogs;
            SaveDialogState popupSaveDialog = FileExport::initialFileSaveDialog();
            // The pop-up's services are built on the host's environment, recorder and shell. A
            // start from the pop-up therefore reaches the same recorder that the checks after the
            // loop read.
            ChildServices popupServices(popupPlayer, popupDialogs, popupSaveDialog, nullptr, host.environment,
                                        *host.recorder, host.shell);
            FakeWindow popupWindow;
            ChildDispatch popup(popupWindow, popupDialogs, host.debug, popupServices,
                                QStringLiteral("QORVViewer"));
            auto send = [&](const char* args) {
                if (fromPopup) {
                    popup.ShockwaveFlash1FSCommand(QStringLiteral("QORV"), QLatin1String(args));
                } else {
                    host.send(QLatin1String(args));
                }
            };
            // The error box appears on the side that sent the command, so the list to check is
            // chosen by the same flag that send uses.
            const QStringList& shown = fromPopup ? popupDialogs.shown : host.dialogs.shown;

            // A second round must produce the same start error. If the first failed start had left
            // the recorder running, kept a path or bumped the counter, the second round would not
            // show this message again.
            for (int attempt = 0; attempt < 2; ++attempt) {
                send("function_recording_start");
                send("function_recording_stop");
                // Queued work from the stop runs here, before the counting, so a late call into
                // either player or a late dialog would be seen.
                QCoreApplication::processEvents();
                // Each round adds exactly one dialog, the start error; the stop adds none. ASSERT
                // ends the run on a wrong count, so shown.last() is never read from a list of the
                // wrong size.
                ASSERT_EQ(shown.size(), attempt + 1) << shown.join('\n').toStdString();
                EXPECT_TRUE(shown.last().startsWith(kStartFailure)) << shown.last().toStdString();
            }
            EXPECT_TRUE(host.player.calls.isEmpty());
            EXPECT_TRUE(popupPlayer.calls.isEmpty());
            EXPECT_FALSE(host.recorder->Recording());
            EXPECT_TRUE(host.recorder->RecordPath().isEmpty());
            // The static counter must still read 1 after both failed rounds, so no recording
            // number was used up.
            EXPECT_EQ(QORVViewerControl::RecordCounter, 1);
            EXPECT_EQ(host.serviceLines(), QStringList());
            // The host's temporary folder must stay empty, meaning no sound file was begun.
            EXPECT_TRUE(QDir(host.tmp).isEmpty());
        }
    }
}

} // namespace
