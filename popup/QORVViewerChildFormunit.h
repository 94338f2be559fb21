// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "commands/ChildDispatch.h"
#include "core/Dialogs.h"
#include "services/files/FileExport.h"
#include "services/movies/MovieCommands.h"
#include "widgets/QtDialogs.h"
#include "widgets/QtWindowControl.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

class CopyProgress;
class DebugOutput;
class Environment;
class FlashPlayer;
class QORVViewerControl;
class RufflePlayer;
class SparePlayer;

// A pop-up window with a movie of its own. The main window owns it (it goes with the main window,
// without closing calls); closed by itself, it tells the main window's movie which page or book to show
// next and frees itself. Its size, frame and scale come from the "ChildForm" settings.
class TChildForm : public QWidget, public PopupWindow {
    Q_OBJECT
public:
    // services builds the handlers of the pop-up's commands once the window exists (they need its dialogs
    // and player).
    using ServicesFactory = std::function<std::unique_ptr<ChildServices>(TChildForm&)>;

    // The pop-up plays in the spare player when spare holds one, and gives its player back to it when it
    // closes.
    TChildForm(QWidget* owner, QORVViewerControl* recorder, Environment& environment, DebugOutput& debug,
               FlashPlayer& mainPlayer, SparePlayer* spare, const ServicesFactory& services);
    ~TChildForm() override;

    void ShockwaveFlash1FSCommand(const QString& command, const QString& args);

    // PopupWindow
    FlashPlayer& player() override;
    QSize playerSize() const override;
    void setCaption(const QString& caption) override;
    void setScalePercent(int percent) override { ScalePercent = percent; }
    void setMovieFolder(const QString& folder) override { MovieFolder = folder; }
    void setMaximized() override;
    void setNormalGeometry(const QRect& outerGeometry) override;
    void showModeless() override;
    void discard() override;

    // The main window is going: the pop-up closes with it, without telling the main movie anything.
    void leaveWithOwner() { closingCalls_ = false; }

    Dialogs& dialogs() { return dialogs_; }
    QMargins frameMargins() const { return windowControl_.frame(); }
    CopyProgress* copyProgress();
    RufflePlayer* flashPlayerWidget() { return ShockwaveFlash1; }
    QORVViewerControl* Recorder;

    QString MovieFolder;
    int ScalePercent = 100;
    const QString& CurrentPage() const { return dispatch_->CurrentPage; }
    const QString& ReloadMoviePath() const { return dispatch_->ReloadMoviePath; }

    SaveDialogState fileSaveDialog = FileExport::initialFileSaveDialog();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();

    Environment& environment_;
    DebugOutput& debug_;
    FlashPlayer& mainPlayer_;
    QWidget* BackPanel;
    RufflePlayer* ShockwaveFlash1;
    QPointer<SparePlayer> spare_;
    bool playerUnloaded_ = false;
    QtDialogs dialogs_;
    QtWindowControl windowControl_;
    std::unique_ptr<CopyProgress> copyProgress_;
    std::unique_ptr<ChildServices> services_;
    std::unique_ptr<ChildDispatch> dispatch_;
    bool closingCalls_ = true;
};
