// SPDX-License-Identifier: GPL-3.0-or-later
#include "Desktop.h"
#include "unit/fakes/EventLoopWait.h"

#include <QImage>
#include <QProcess>
#include <cstdio>
#include <gtest/gtest.h>

// What the reader sees while a book starts: the window says that the book is loading, on the grey the
// player page is painted with, from its first paint until the movie's first frame, and never a white
// area in between. (Before the first paint the X server leaves a new window's area as it was; a run
// after another test once found that window's white there.)
using namespace desktop;

namespace {

const QColor kLoadingGround{0xF2, 0xF2, 0xF2};

// The window's client area as the X server shows it now.
QImage grab(const QString& id) {
    QProcess import;
    import.start(QStringLiteral("import"), {"-window", id, "png:-"});
    if (!import.waitForFinished(10000)) {
        import.kill();
        import.waitForFinished();
        return {};
    }
    return QImage::fromData(import.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

struct Shares {
    double ground = 0; // the share of pixels in the loading display's grey
    double white = 0;
    double dark = 0;  // text
    double stage = 0; // the step movie's background
};

Shares shares(const QImage& image) {
    Shares s;
    if (image.isNull()) {
        return s;
    }
    qint64 ground = 0, white = 0, dark = 0, stage = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(line[x]);
            ground += c == kLoadingGround;
            white += c == QColor(Qt::white);
            dark += qGray(line[x]) < 128;
            stage += c == kStepBackground;
        }
    }
    const double all = double(image.width()) * image.height();
    return {ground / all, white / all, dark / all, stage / all};
}

} // namespace

TEST(LoadingE2E, TheWindowSaysTheBookIsLoadingUntilTheMovieShows) {
    if (!windowManagerRuns()) {
        GTEST_SKIP() << "no window manager on the display";
    }
    Shelf shelf;
    shelf.setLanguage("ko_KR.UTF-8");
    StepBook book;
    book.steps = {{{"ready", ""}}};
    shelf.writeBook(stepMovie(book), "&title=Loading Book&\r\n&width=500&\r\n&height=400&\r\n");
    ASSERT_TRUE(shelf.launch()) << shelf.log().toStdString();

    // Every picture of the window from its first one until the movie's first command.
    QString id;
    QImage loading;
    QStringList seen;
    const bool started = testwait::waitFor(
        [&] {
            if (id.isEmpty()) {
                id = run("xdotool", {"search", "--all", "--onlyvisible", "--pid",
                                     QString::number(shelf.pid()), "--name", "^Loading Book$"});
                return false;
            }
            const bool ready = shelf.lines().contains(mainLine("ready", ""));
            const QImage image = grab(id);
            const Shares s = shares(image);
            // Until the program first paints the window, X shows whatever was on the screen there before.
            const bool painted =
                seen.contains(QStringLiteral("grey")) || seen.contains(QStringLiteral("loading"));
            if (s.white > 0.5 && painted) {
                seen << QStringLiteral("white");
                screenshot(QStringLiteral("loading-white"));
            } else if (!painted && s.ground <= 0.5) {
                seen << QStringLiteral("unpainted");
            } else if (s.ground > 0.5 && s.dark > 0.0005) {
                seen << QStringLiteral("loading");
                if (loading.isNull()) {
                    loading = image;
                    screenshot(QStringLiteral("loading"));
                }
            } else if (s.ground > 0.5) {
                seen << QStringLiteral("grey"); // the view's colour before the page's first paint
            } else if (s.stage > 0.5) {
                seen << QStringLiteral("movie");
            } else {
                seen << QStringLiteral("other");
            }
            return ready && seen.last() == QStringLiteral("movie");
        },
        kStartMs);
    ASSERT_TRUE(started) << "pictures: " << seen.join(' ').toStdString() << "\n" << shelf.log().toStdString();
    EXPECT_FALSE(loading.isNull()) << "the loading display never showed: " << seen.join(' ').toStdString();
    EXPECT_FALSE(seen.contains(QStringLiteral("white"))) << seen.join(' ').toStdString();
    std::printf("pictures of the window from its first to the movie: %s\n", qPrintable(seen.join(' ')));
    const QByteArray shots = qgetenv("QORV_DESKTOP_SHOTS");
    if (!shots.isEmpty() && !loading.isNull()) {
        loading.save(QString::fromLocal8Bit(shots) + "/loading-window.png");
    }
}
