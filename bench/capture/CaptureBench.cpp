// SPDX-License-Identifier: GPL-3.0-or-later
// Prints how long the capture command takes from the reader's answer in the save dialog to the JPEG file
// (the wait for the player's repaint, the copy from the screen, the encoding at quality 100 and the
// write), next to a plain grab of the same screen rectangle saved with QImage at the same quality.
// Needs a display (run it under bench/run.sh or inside `source scripts/test-env.sh; start_test_env`).
//
// The last lines ("value <key> <number> <unit>") are read by bench/run.sh.
#include "widgets/WindowCapture.h"

#include "core/DebugOutput.h"
#include "core/Dialogs.h"
#include "fakes/FakeDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int playerWidth = 1024;
constexpr int playerHeight = 768;
constexpr int runs = 15;

class SilentDebug : public DebugOutput {
public:
    void line(const QString& text) override { lines << text; }
    QStringList lines;
};

// A page-like picture (soft gradients, blocks of colour, text-like stripes), painted as the player would.
class PagePlayer : public QWidget {
public:
    PagePlayer() : page_(playerWidth, playerHeight, QImage::Format_RGB32) {
        for (int y = 0; y < playerHeight; ++y) {
            auto* line = reinterpret_cast<QRgb*>(page_.scanLine(y));
            for (int x = 0; x < playerWidth; ++x) {
                const bool text =
                    (y / 14) % 3 != 2 && (x / 3 + y / 2) % 7 < 2 && x % 512 > 40 && x % 512 < 470;
                const bool block = (x / 128 + y / 192) % 4 == 0;
                line[x] = text ? qRgb(20, 20, 30)
                               : qRgb(block ? 40 + x % 200 : 250 - y / 8, block ? 120 : 245 - x / 16,
                                      block ? 200 - y % 150 : 235);
            }
        }
        setFixedSize(playerWidth, playerHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, page_); }

private:
    QImage page_;
};

// The reader answers the save dialog at once; as the dialog closes, the area it covered needs painting.
class AnsweringDialogs : public FakeDialogs {
public:
    std::optional<QString> saveFile(SaveDialogState& dialog) override {
        if (exposed) {
            exposed->update();
        }
        dialog.fileName = path;
        return path;
    }
    QWidget* exposed = nullptr;
    QString path;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double msOf(const std::function<void()>& body) {
    QElapsedTimer timer;
    timer.start();
    body();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    auto* player = new PagePlayer;
    player->setParent(&window);
    player->move(0, 0);
    window.setFixedSize(playerWidth, playerHeight);
    window.move(10, 10);
    window.show();
    // Until the screen shows the page: the grab of a point in the middle has the page's colour there.
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        const QImage shot = WindowCapture::grab(player);
        if (!shot.isNull() && shot.pixel(5, 700) == player->grab().toImage().pixel(5, 700)) {
            break;
        }
    }

    QTemporaryDir dir;
    SilentDebug debug;
    AnsweringDialogs dialogs;
    dialogs.exposed = player;
    SaveDialogState fileSaveDialog{QStringLiteral("fileSaveDialog"), QString(), {}};
    std::vector<double> captureMs, referenceMs, grabMs, waitMs;
    qint64 captureBytes = 0;
    qint64 referenceBytes = 0;
    QScreen* screen = window.screen();
    const QRect area(player->mapToGlobal(QPoint(0, 0)), player->size());
    for (int run = 0; run < runs; ++run) {
        dialogs.path = dir.filePath(QStringLiteral("capture%1.jpg").arg(run));
        captureMs.push_back(msOf([&] { WindowCapture::capture(player, dialogs, fileSaveDialog, debug); }));
        captureBytes = QFileInfo(dialogs.path).size();

        const QString reference = dir.filePath(QStringLiteral("reference%1.jpg").arg(run));
        referenceMs.push_back(msOf([&] {
            const QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
            shot.toImage().save(reference, "JPG", 100);
        }));
        referenceBytes = QFileInfo(reference).size();

        grabMs.push_back(msOf([&] { WindowCapture::grab(player); }));
        waitMs.push_back(msOf([&] {
            player->update();
            WindowCapture::waitForRepaint(player);
        }));
    }
    if (!debug.lines.isEmpty() || captureBytes == 0 || referenceBytes == 0) {
        std::fprintf(stderr, "the capture did not save a picture: %s\n", qPrintable(debug.lines.join('\n')));
        return 1;
    }
    std::printf("capture of a %dx%d player, answer to JPEG file: median %.1f ms of %d (JPEG %lld bytes)\n",
                playerWidth, playerHeight, median(captureMs), runs, static_cast<long long>(captureBytes));
    std::printf("  of it: the wait for the repaint %.1f ms, the grab of the player's area %.1f ms\n",
                median(waitMs), median(grabMs));
    std::printf("QScreen::grabWindow of the same rectangle + QImage::save JPG quality 100: median %.1f ms "
                "(JPEG %lld bytes)\n",
                median(referenceMs), static_cast<long long>(referenceBytes));
    std::printf("value capture_ms %.2f ms\n", median(captureMs));
    std::printf("value capture_reference_ms %.2f ms\n", median(referenceMs));
    return 0;
}
