// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QORVViewerMainFormUnit.h"

#include "book/BookOpening.h"
#include "book/INIControllerUnit.h"
#include "content/ContentCalls.h"
#include "core/AudioCapture.h"
#include "core/Drives.h"
#include "core/NativePath.h"
#include "core/QorvError.h"
#include "core/Registry.h"
#include "core/Shell.h"
#include "platform/Platform.h"
#include "player/RufflePlayer.h"
#include "player/SparePlayer.h"
#include "player/links/LinkDuty.h"
#include "player/storage/SharedObjectsDuty.h"
#include "popup/QORVViewerChildFormunit.h"
#include "services/files/ProgramStarts.h"
#include "services/recording/QORVViewerControl.h"
#include "widgets/QtCopyProgress.h"
#include "widgets/WindowCapture.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>

namespace {
constexpr int spareDelayMs = 1000;
} // namespace

TPlayerForm::TPlayerForm(Environment& environment, DebugOutput& debug, QWidget* parent)
    : QMainWindow(parent), environment_(environment), debug_(debug), dialogs_(this), windowControl_(this),
      Scrap(debug) {
    setObjectName(QString()); // the main window has no component name
    SetName(QStringLiteral("PlayerForm"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    player_ = new RufflePlayer(debug_, this);
    player_->setObjectName(QStringLiteral("FlashPlayer"));
    setCentralWidget(player_);
    player_->allowFolder(environment_.tempFolder()); // the reader's recordings
    resize(800, 600);
    // A book whose movie opens pop-ups gets a player ready for them, a moment after its movie has started,
    // so that getting it ready does not slow the book's own start. (QORV_SPARE_PLAYER=off, for measuring,
    // gives every pop-up a new player.)
    if (qEnvironmentVariable("QORV_SPARE_PLAYER") != QLatin1String("off")) {
        sparePlayer_ = new SparePlayer(debug_, this);
        connect(player_, &RufflePlayer::movieStarted, this, [this] {
            if (player_->movieOpensPopUps()) {
                QTimer::singleShot(spareDelayMs, sparePlayer_, &SparePlayer::prepare);
            }
        });
    }

    drives_ = platform::makeDrives();
    shell_ = std::make_unique<ProgramStarts>(platform::makeShell(), debug_);
    // The movies' links (in this window and in the pop-ups) open through the same bounded shell.
    LinkDuty::setShell(shell_.get());
    registry_ = platform::makeRegistry();
    audioCapture_ = platform::makeAudioCapture();
    copyProgress_ = std::make_unique<QtCopyProgress>(this);
    Recorder = std::make_unique<QORVViewerControl>(environment_, debug_, *audioCapture_);
    services_ = std::make_unique<MainServices>(MainServiceParts{.player = *player_,
                                                                .dialogs = dialogs_,
                                                                .environment = environment_,
                                                                .debug = debug_,
                                                                .drives = *drives_,
                                                                .shell = *shell_,
                                                                .registry = *registry_,
                                                                .copyProgress = copyProgress_.get(),
                                                                .fileSaveDialog = fileSaveDialog,
                                                                .imgSaveDialog = imgSaveDialog,
                                                                .scrap = Scrap,
                                                                .recorder = *Recorder,
                                                                .popups = *this});
    dispatch_ = std::make_unique<MainDispatch>(windowControl_, dialogs_, clock_, debug_, *services_,
                                               QFileInfo(environment_.executablePath()).completeBaseName());
    player_->setFSCommandHandler(
        [this](const QString& command, const QString& args) { FlashPlayerFSCommand(command, args); });

    CommandQueue::runShowingErrors(dialogs_, QApplication::applicationName(), [this] { FormCreate(); });
}

TPlayerForm::~TPlayerForm() {
    LinkDuty::setShell(nullptr);
    // Pop-ups go first, without their closing calls; they borrow the recorder and the services.
    for (TChildForm* popup : findChildren<TChildForm*>(QString(), Qt::FindDirectChildrenOnly)) {
        delete popup;
    }
}

void TPlayerForm::SetName(const QString& caption) {
    setWindowTitle(caption);
}

FlashPlayer& TPlayerForm::flashPlayer() {
    return *player_;
}

QWidget* TPlayerForm::flashPlayerWidget() {
    return player_;
}

void TPlayerForm::FormCreate() {
    INIController& settings = INIController::GetInstance();
    settings.LoadSettings(INIController::SettingsPathFor(environment_.executablePath()));
    if (settings.GetMainFormBorderStyle() == QLatin1String("bsNone")) {
        setWindowFlag(Qt::FramelessWindowHint, true);
    }
    const bookopening::CommandLine line =
        bookopening::parseCommandLine(environment_.executablePath(), environment_.arguments());
    firstPage_ = line.firstPage;
    // The book's shared objects are kept by the book's start movie, wherever the book is mounted.
    const QString startMovie =
        nativepath::toNative(bookopening::changeExtension(line.startPath, QStringLiteral(".swf")));
    SharedObjectsDuty::setBook(platform::dataFolder() + QStringLiteral("/shared-objects"), startMovie);
    OpenBook(line.startPath);
}

void TPlayerForm::OpenBook(const QString& startPath) {
    bookopening::OpenBook(startPath, windowControl_, *player_);
}

void TPlayerForm::FormShow() {
    if (firstPage_) {
        contentcalls::setFirstPage(*player_, *firstPage_);
    }
}

void TPlayerForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shownOnce_) {
        shownOnce_ = true;
        FormShow();
        centreOnScreen();
    }
}

// On the first show the window is centred on the screen again, and kept from lying beyond the desktop's
// left and top edges.
void TPlayerForm::centreOnScreen() {
    if (windowControl_.windowState() != WindowControl::State::Normal || !screen()) {
        return;
    }
    const QRect desktop = screen()->availableGeometry();
    const QSize screenSize = screen()->geometry().size();
    const QSize outer = windowControl_.outerSize();
    const int left = std::max(desktop.left(), (screenSize.width() - outer.width()) / 2);
    const int top = std::max(desktop.top(), (screenSize.height() - outer.height()) / 2);
    windowControl_.setOuterGeometry(QRect(QPoint(left, top), outer));
}

void TPlayerForm::FlashPlayerFSCommand(const QString& command, const QString& args) {
    dispatch_->FlashPlayerFSCommand(command, args);
}

bool TPlayerForm::FormClose() {
    return dialogs_.askYesNo(QStringLiteral("종료하시겠습니까?"));
}

void TPlayerForm::closeEvent(QCloseEvent* event) {
    // The page as the reader left it, taken before the question covers it.
    const QImage picture = onLeaving_ ? WindowCapture::grab(player_) : QImage();
    if (!FormClose()) {
        event->ignore();
        return;
    }
    event->accept();
    if (onLeaving_) {
        onLeaving_(picture);
    }
    // Quitting closes every window that is still shown: the pop-ups go with the main window, without
    // their closing calls into its movie.
    // Every movie is unloaded first, so that the shared objects they did not flush are saved.
    for (TChildForm* popup : findChildren<TChildForm*>(QString(), Qt::FindDirectChildrenOnly)) {
        popup->leaveWithOwner();
        popup->flashPlayerWidget()->unloadMovie();
    }
    player_->unloadMovie();
    QApplication::quit();
}

PopupWindow& TPlayerForm::createPopup() {
    auto* popup = new TChildForm(
        this, Recorder.get(), environment_, debug_, *player_, sparePlayer_, [this](TChildForm& form) {
            return std::make_unique<ChildServices>(form.player(), form.dialogs(), form.fileSaveDialog,
                                                   form.copyProgress(), environment_, *Recorder, *shell_);
        });
    return *popup;
}

// Closed pop-ups count until they are freed: their player holds its memory until then.
int TPlayerForm::popupCount() const {
    return static_cast<int>(findChildren<TChildForm*>(Qt::FindDirectChildrenOnly).size());
}

QSize TPlayerForm::screenSize() const {
    return windowControl_.screenSize();
}

// The frame the window manager gives the pop-up being placed (the newest), or the main window's without
// one: sides, bottom, and the caption as what the top has beyond the bottom.
FrameMetrics TPlayerForm::frameMetrics() const {
    const QList<TChildForm*> popups = findChildren<TChildForm*>(QString(), Qt::FindDirectChildrenOnly);
    const QMargins f = popups.isEmpty() ? windowControl_.frame() : popups.last()->frameMargins();
    const int side = std::max(0, (f.left() + f.right()) / 2);
    const int bottom = std::max(0, f.bottom());
    return FrameMetrics{side, bottom, std::max(0, f.top() - bottom)};
}

// "CaptureForm": the player's area as the reader sees it, to a JPEG named in the shared save dialog.
void TPlayerForm::captureForm() {
    WindowCapture::capture(player_, dialogs_, fileSaveDialog, debug_);
}
