// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/QtWindowControl.h"

#include "platform/WindowFrames.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

WindowControl::State QtWindowControl::windowState() const {
    if (!window_) {
        return State::Normal;
    }
    const Qt::WindowStates s = window_->windowState();
    // Minimized is checked first, so a minimized window that is also maximized reports Minimized;
    // full screen counts as maximized.
    if (s & Qt::WindowMinimized) {
        return State::Minimized;
    }
    if (s & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
        return State::Maximized;
    }
    return State::Normal;
}

void QtWindowControl::setWindowState(State state) {
    if (!window_) {
        return;
    }
    // Only the minimized and maximized flags are replaced; other flags such as full screen stay as
    // they were, so Normal just clears both.
    Qt::WindowStates s = window_->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == State::Minimized) {
        s |= Qt::WindowMinimized;
    } else if (state == State::Maximized) {
        s |= Qt::WindowMaximized;
    }
    window_->setWindowState(s);
}

void QtWindowControl::setCaption(const QString& caption) {
    if (window_) {
        window_->setWindowTitle(caption);
    }
}

QMargins QtWindowControl::frame() const {
    if (!window_ || !window_->isWindow()) {
        return {};
    }
    // The window must exist on the display for the window manager to tell its frame; it is not shown.
    window_->winId();
    if (const std::optional<QMargins> frame = platform::windowFrame(window_->windowHandle())) {
        return *frame;
    }
    // Fallback when the platform gives no frame: the offsets between the outer and inner
    // rectangles. QRect's inclusive right and bottom cancel out in these differences.
    const QRect outer = window_->frameGeometry();
    const QRect inner = window_->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                    outer.bottom() - inner.bottom());
}

QSize QtWindowControl::outerSize() const {
    return window_ ? window_->size().grownBy(frame()) : QSize();
}

void QtWindowControl::setOuterGeometry(const QRect& geometry) {
    if (!window_) {
        return;
    }
    const QMargins f = frame();
    // Example: asking for 0,0 800x600 with a frame of 4,30,4,4 puts the client at 4,30 sized
    // 792x566; std::max keeps the size at least 1 when the frame is larger than asked.
    const QRect client(geometry.left() + f.left(), geometry.top() + f.top(),
                       std::max(1, geometry.width() - f.left() - f.right()),
                       std::max(1, geometry.height() - f.top() - f.bottom()));
    // The client area's own position: the frame goes around it, so the outer corner lands where asked.
    window_->setGeometry(client);
}

QSize QtWindowControl::screenSize() const {
    const QScreen* screen = window_ ? window_->screen() : QGuiApplication::primaryScreen();
    // With no screen available, 1024x768 is assumed.
    return screen ? screen->geometry().size() : QSize(1024, 768);
}

void QtWindowControl::requestClose() {
    if (window_) {
        window_->close();
    }
}

void QtWindowControl::bringToFront() {
    if (!window_) {
        return;
    }
    window_->show();
    // The platform's own raise is tried first; Qt's raise and activate are used only when it
    // reports failure.
    if (!platform::bringToFront(window_->windowHandle())) {
        window_->raise();
        window_->activateWindow();
    }
}

void QtClock::wait(int milliseconds) {
    QEventLoop loop;
    // A coarse timer may end up to 5 % early; the wait is at least what was asked.
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    // Blocks the caller in a nested loop until the timer fires; events, including queued commands,
    // are handled meanwhile.
    loop.exec();
}
