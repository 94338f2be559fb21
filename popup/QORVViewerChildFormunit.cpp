// SPDX-License-Identifier: GPL-3.0-or-later
#include "popup/QORVViewerChildFormunit.h"

#include "book/INIControllerUnit.h"
#include "core/Environment.h"
#include "core/IntegerText.h"
#include "platform/WindowFrames.h"
#include "player/RufflePlayer.h"
#include "player/SparePlayer.h"
#include "services/recording/QORVViewerControl.h"
#include "widgets/QtCopyProgress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QVBoxLayout>
#include <QWebEngineView>
#include <algorithm>

TChildForm::TChildForm(QWidget* owner, QORVViewerControl* recorder, Environment& environment,
                       DebugOutput& debug, FlashPlayer& mainPlayer, SparePlayer* spare,
                       const ServicesFactory& services)
    : QWidget(owner, Qt::Window), Recorder(recorder), environment_(environment), debug_(debug),
      mainPlayer_(mainPlayer), spare_(spare), dialogs_(this), windowControl_(this) {
    setObjectName(QStringLiteral("ChildForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(535, 366);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    BackPanel = new QWidget(this);
    BackPanel->setObjectName(QStringLiteral("BackPanel"));
    BackPanel->setAutoFillBackground(true);
    BackPanel->setBackgroundRole(QPalette::Base);
    layout->addWidget(BackPanel);
    auto* panelLayout = new QVBoxLayout(BackPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    ShockwaveFlash1 = spare_ ? spare_->take() : nullptr;
    if (ShockwaveFlash1) {
        ShockwaveFlash1->setParent(BackPanel);
        ShockwaveFlash1->show();
        // A new player's view takes the focus when its page loads; this page loaded before the window.
        ShockwaveFlash1->view()->setFocus();
    } else {
        ShockwaveFlash1 = new RufflePlayer(debug_, BackPanel);
    }
    ShockwaveFlash1->setObjectName(QStringLiteral("ShockwaveFlash1"));
    ShockwaveFlash1->setTraceLabel(QStringLiteral("popup"), true);
    panelLayout->addWidget(ShockwaveFlash1);
    ShockwaveFlash1->allowFolder(environment_.tempFolder()); // the reader's recordings

    copyProgress_ = std::make_unique<QtCopyProgress>(this);
    services_ = services(*this);
    dispatch_ = std::make_unique<ChildDispatch>(windowControl_, dialogs_, debug_, *services_,
                                                QApplication::applicationName());
    ShockwaveFlash1->setFSCommandHandler(
        [this](const QString& command, const QString& args) { ShockwaveFlash1FSCommand(command, args); });
    FormCreate();
}

TChildForm::~TChildForm() {
    if (Recorder) {
        Recorder->forgetPlayer(*ShockwaveFlash1);
    }
    // Nothing of this window reaches the player any more before another window may take it.
    dispatch_.reset();
    services_.reset();
    if (spare_ && playerUnloaded_) {
        spare_->giveBack(ShockwaveFlash1);
    }
}

void TChildForm::FormCreate() {
    ShockwaveFlash1->Movie(QStringLiteral("about:blank"));
    const INIController& settings = INIController::GetInstance();
    if (settings.GetChildFormWindowState() == QLatin1String("wsMaximized")) {
        windowControl_.setWindowState(WindowControl::State::Maximized);
    } else {
        // The frame is added in 64 bits and the result kept within what a widget can be: a size near the
        // integer limit in the settings must overflow neither here nor in the rectangle.
        const auto outer = [](const QString& text, int fallback, int frame) {
            const qint64 size = qint64(integertext::toIntOr(text, fallback)) + frame;
            return static_cast<int>(std::clamp<qint64>(size, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
        };
        const int width = outer(settings.GetChildFormWidth(), 1024, 8);
        const int height = outer(settings.GetChildFormHeight(), 700, 32);
        windowControl_.setOuterGeometry(QRect(pos(), QSize(width, height)));
    }
    const QString border = settings.GetChildFormBorderStyle();
    if (border == QLatin1String("bsNone")) {
        setWindowFlag(Qt::FramelessWindowHint, true);
    } else if (border == QLatin1String("bsDialog")) {
        setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    } else if (border == QLatin1String("bsSizeToolWin")) {
        setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool);
    }
    ShockwaveFlash1->Scale(settings.GetChildFormScale());
}

void TChildForm::FormShow() {
    environment_.setCurrentFolder(MovieFolder);
}

void TChildForm::ShockwaveFlash1FSCommand(const QString& command, const QString& args) {
    dispatch_->ShockwaveFlash1FSCommand(command, args);
}

CopyProgress* TChildForm::copyProgress() {
    return copyProgress_.get();
}

FlashPlayer& TChildForm::player() {
    return *ShockwaveFlash1;
}

QSize TChildForm::playerSize() const {
    // Before the first show the layout has not run: the player will fill the client area.
    return ShockwaveFlash1->isVisible() ? ShockwaveFlash1->size() : size();
}

void TChildForm::setCaption(const QString& caption) {
    setWindowTitle(caption);
}

void TChildForm::setMaximized() {
    windowControl_.setWindowState(WindowControl::State::Maximized);
}

void TChildForm::setNormalGeometry(const QRect& outerGeometry) {
    windowControl_.setWindowState(WindowControl::State::Normal);
    windowControl_.setOuterGeometry(outerGeometry);
}

void TChildForm::showModeless() {
    show();
    // Owned by the main window: it stays above it while both are shown, and is not modal.
    if (QWidget* owner = parentWidget()) {
        platform::setWindowOwner(windowHandle(), owner->window()->windowHandle());
    }
}

void TChildForm::discard() {
    playerUnloaded_ = true; // no movie was given to it yet
    deleteLater();
}

void TChildForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FormShow();
}

void TChildForm::closeEvent(QCloseEvent* event) {
    // The movie's shared objects are saved before the main movie hears of the closing, so that it can
    // read what the pop-up kept.
    ShockwaveFlash1->unloadMovie();
    playerUnloaded_ = true;
    if (closingCalls_) {
        childClosingCalls(*dispatch_, mainPlayer_);
    }
    ShockwaveFlash1->setFocus();
    event->accept(); // WA_DeleteOnClose frees the window
}
