// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/files/DocumentOpening.h"
#include "services/files/FileExport.h"
#include "services/movies/MovieCommands.h"
#include "services/notes/TextLists.h"
#include "services/notes/TextNotes.h"

class CopyProgress;
class DebugOutput;
class Dialogs;
class Drives;
class Environment;
class FlashPlayer;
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

// The main window's services, which its command rows call by name (MainDispatch::kRows). A service
// added here is made from the window's parts where it is declared.
struct MainServices : MainServiceParts {
    explicit MainServices(const MainServiceParts& parts) : MainServiceParts(parts) {}
    MainServices(const MainServices&) = delete;
    MainServices& operator=(const MainServices&) = delete;

    // The path the "MoveSkin" command last gave.
    const QString& SkinMoviePath() const { return movies.SkinMoviePath(); }

    FileExport files{environment, dialogs, shell, fileSaveDialog, &imgSaveDialog, copyProgress};
    DocumentOpening documents{environment, dialogs, shell, registry};
    TextNotes notes{player, dialogs, drives};
    TextLists lists{player, environment, debug};
    MovieCommands movies{player, environment, popups, debug};
};

// A pop-up window's services, which its command rows call by name (ChildDispatch::kRows): the shared
// recorder, the copy commands with the pop-up's own dialogs, and the desktop for everything else.
struct ChildServices {
    ChildServices(FlashPlayer& popupPlayer, Dialogs& popupDialogs, SaveDialogState& popupFileSaveDialog,
                  CopyProgress* copyProgress, Environment& environment, QORVViewerControl& sharedRecorder,
                  Shell& desktop)
        : player(popupPlayer), recorder(sharedRecorder), shell(desktop),
          files(environment, popupDialogs, desktop, popupFileSaveDialog, nullptr, copyProgress) {}
    ChildServices(const ChildServices&) = delete;
    ChildServices& operator=(const ChildServices&) = delete;

    FlashPlayer& player;
    QORVViewerControl& recorder;
    Shell& shell;
    FileExport files;
};
