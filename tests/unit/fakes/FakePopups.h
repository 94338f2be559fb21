// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeFlashPlayer.h"
#include "services/movies/MovieCommands.h"

#include <QRect>
#include <QStringList>
#include <algorithm>
#include <memory>
#include <vector>

// A pop-up window that notes what is done to it, with a fake player.
class FakePopup : public PopupWindow {
public:
    FlashPlayer& player() override { return flash; }
    QSize playerSize() const override { return size; }
    void setCaption(const QString& c) override { log << "caption(" + c + ")"; }
    void setScalePercent(int p) override { log << QString("scale(%1)").arg(p); }
    void setMovieFolder(const QString& f) override { log << "folder(" + f + ")"; }
    void setMaximized() override { log << "maximized"; }
    void setNormalGeometry(const QRect& g) override {
        log << QString("geometry(%1,%2,%3,%4)").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
    }
    void showModeless() override { log << "show"; }
    void discard() override {
        log << "discard";
        closed = true;
    }

    FakeFlashPlayer flash;
    QSize size{1032, 732};
    QStringList log;
    bool closed = false; // the reader closed it
};

// The main window's side of pop-ups: keeps every pop-up it made, on a 1920 x 1080 screen.
class FakePopupHost : public PopupHost {
public:
    PopupWindow& createPopup() override {
        popups.push_back(std::make_unique<FakePopup>());
        return *popups.back();
    }
    int popupCount() const override {
        return static_cast<int>(
            std::count_if(popups.begin(), popups.end(), [](const auto& p) { return !p->closed; }));
    }
    QSize screenSize() const override { return {1920, 1080}; }
    FrameMetrics frameMetrics() const override { return frame; }
    void captureForm() override { ++captures; }

    std::vector<std::unique_ptr<FakePopup>> popups;
    FrameMetrics frame{4, 4, 23};
    int captures = 0;
};
