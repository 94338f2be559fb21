// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Clock.h"
#include "core/WindowControl.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>

// WindowControl for a top-level Qt widget. Outer sizes include the frame the window manager adds: it is
// asked for that frame before the window is shown, so the window appears at its outer geometry at once.
// Without a window manager there is no frame.
class QtWindowControl : public WindowControl {
public:
    explicit QtWindowControl(QWidget* window) : window_(window) {}

    State windowState() const override;
    void setWindowState(State state) override;
    void setCaption(const QString& caption) override;
    QSize outerSize() const override;
    void setOuterGeometry(const QRect& geometry) override;
    QSize screenSize() const override;
    void requestClose() override;
    void bringToFront() override;

    // The frame around the client area (left, top, right, bottom), as the window manager gives it.
    QMargins frame() const;

private:
    QPointer<QWidget> window_;
};

// Waits in a local event loop, so the windows keep painting and commands keep arriving (they queue).
class QtClock : public Clock {
public:
    void wait(int milliseconds) override;
};
