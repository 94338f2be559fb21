/*
 * Builds the main window's and a pop-up window's services from their parts, and passes the
 * scrap-save and recording commands straight on to the shared scrap and recorder objects. Only the
 * last scrap step is given the window's dialogs and file save dialog. Stopping a recording hands
 * the recorder the player of the window that asked.
 */
#include "commands/MainServices.h"

#include "core/Shell.h"
#include "services/recording/QORVViewerControl.h"
#include "services/scrap/ScrapSave.h"

MainServices::MainServices(const MainServiceParts& parts)
    : parts_(parts), files_(parts.environment, parts.dialogs, parts.shell, parts.fileSaveDialog,
                            &parts.imgSaveDialog, parts.copyProgress),
      documents_(parts.environment, parts.dialogs, parts.shell, parts.registry),
      notes_(parts.player, parts.dialogs, parts.drives), lists_(parts.player, parts.environment, parts.debug),
      movies_(parts.player, parts.environment, parts.popups, parts.debug) {}

void MainServices::scrapsaveStart(const QString& p) {
    parts_.scrap.Start(p);
}

void MainServices::scrapsaveData(const QString& p) {
    parts_.scrap.Data(p);
}

void MainServices::scrapsaveEnd(const QString& p) {
    parts_.scrap.End(p, parts_.dialogs, parts_.fileSaveDialog);
}

void MainServices::recordingStart() {
    parts_.recorder.StartRecording();
}

void MainServices::recordingStop() {
    parts_.recorder.StopRecording(parts_.player);
}

// A pop-up shares the main window's recorder and desktop shell but brings its own player and
// dialogs, and its file export gets no image save dialog (nullptr).
ChildServices::ChildServices(FlashPlayer& popupPlayer, Dialogs& popupDialogs,
                             SaveDialogState& popupFileSaveDialog, CopyProgress* copyProgress,
                             Environment& environment, QORVViewerControl& recorder, Shell& shell)
    : player_(popupPlayer),
      files_(environment, popupDialogs, shell, popupFileSaveDialog, nullptr, copyProgress),
      recorder_(recorder), shell_(shell) {}

void ChildServices::recordingStart() {
    recorder_.StartRecording();
}

void ChildServices::recordingStop() {
    recorder_.StopRecording(player_);
}

void ChildServices::shellOpen(const QString& args) {
    shell_.open(QStringLiteral("open"), args, QString(), QString());
}
