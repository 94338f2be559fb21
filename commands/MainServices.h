#pragma once

#include "commands/ChildDispatch.h"
#include "commands/MainCommandHandlers.h"
#include "services/files/DocumentOpening.h"
#include "services/files/FileExport.h"
#include "services/movies/MovieCommands.h"
#include "services/notes/TextLists.h"
#include "services/notes/TextNotes.h"

class DebugOutput;
class Dialogs;
class Drives;
class Environment;
class FlashPlayer;
class CopyProgress;
class QORVViewerControl;
class Registry;
class ScrapSave;
class Shell;
struct SaveDialogState;

// What the main window's services are built from: the window's player and dialogs and the platform.
struct MainServiceParts {
    FlashPlayer& player;
    Dialogs& dialogs;
    Environment& environment;
    DebugOutput& debug;
    Drives& drives;
    Shell& shell;
    Registry& registry;
    CopyProgress* copyProgress;
    SaveDialogState& fileSaveDialog;
    SaveDialogState& imgSaveDialog;
    ScrapSave& scrap;
    QORVViewerControl& recorder;
    PopupHost& popups;
};

// The main window's services behind its command rows.
class MainServices : public MainCommandHandlers {
public:
    explicit MainServices(const MainServiceParts& parts);

    void RunPDF(const QString& args) override { documents_.RunPDF(args); }
    void movieCommand(const QString& args) override { movies_.run(args); }
    void MoveSkin(const QString& args) override { movies_.MoveSkin(args); }
    void imgcopy(const QString& p) override { files_.imgcopy(p); }
    void doccopy(const QString& p) override { files_.doccopy(p); }
    void copyfile(const QString& p) override { files_.copyfile(p); }
    void copyfileModal(const QString& p) override { files_.copyfileModal(p); }
    void copyfilesDialog(const QString& p) override { files_.copyfilesDialog(p); }
    void LocalSaveText(const QString& p) override { notes_.LocalSaveText(p); }
    void saveTextFile(const QString& p) override { notes_.saveTextFile(p); }
    void loadTextFile(const QString&) override { notes_.loadTextFile(); }
    void searchList(const QString& p) override { lists_.searchList(p); }
    void InputParameter() override { lists_.InputParameter(); }
    void TxtListSaveToFile(const QString& p) override { lists_.TxtListSaveToFile(p); }
    void startBookProgram(const QString& p) override { documents_.startBookProgram(p); }
    void scrapsaveStart(const QString& p) override;
    void scrapsaveData(const QString& p) override;
    void scrapsaveEnd(const QString& p) override;
    void recordingStart() override;
    void recordingStop() override;
    void openFile(const QString& args) override { documents_.openFile(args); }

    // The path the "MoveSkin" command last gave.
    const QString& SkinMoviePath() const { return movies_.SkinMoviePath(); }

private:
    MainServiceParts parts_;
    FileExport files_;
    DocumentOpening documents_;
    TextNotes notes_;
    TextLists lists_;
    MovieCommands movies_;
};

// A pop-up window's services: the shared recorder, the copy commands with the pop-up's own dialogs, and
// the desktop for everything else.
class ChildServices : public ChildCommandHandlers {
public:
    ChildServices(FlashPlayer& popupPlayer, Dialogs& popupDialogs, SaveDialogState& popupFileSaveDialog,
                  CopyProgress* copyProgress, Environment& environment, QORVViewerControl& recorder,
                  Shell& shell);

    void recordingStart() override;
    void recordingStop() override;
    void copyfile(const QString& p) override { files_.copyfile(p); }
    void copyfileModal(const QString& p) override { files_.copyfileModal(p); }
    void shellOpen(const QString& args) override;

private:
    FlashPlayer& player_;
    FileExport files_;
    QORVViewerControl& recorder_;
    Shell& shell_;
};
