// SPDX-License-Identifier: GPL-3.0-or-later
#include "Desktop.h"

#include <QImage>
#include <cstdio>
#include <gtest/gtest.h>

// What the reader sees while a book starts: the window says that the book is loading, on the grey the
// player page is painted with, from its first paint until the movie's first frame, and never a white
// area in between. (Before the first paint the X server leaves a new window's area as it was; a run
// after another test once found that window's white there.)
using namespace desktop;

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
    WindowPictures pictures;
    const bool started = shelf.watchUntilMovie(pictures, "Loading Book", mainLine("ready", ""), id);
    const QStringList& seen = pictures.seen();
    const QImage& loading = pictures.loading();
    ASSERT_TRUE(started) << "pictures: " << seen.join(' ').toStdString() << "\n" << shelf.log().toStdString();
    EXPECT_FALSE(loading.isNull()) << "the loading display never showed: " << seen.join(' ').toStdString();
    EXPECT_FALSE(seen.contains(QStringLiteral("white"))) << seen.join(' ').toStdString();
    std::printf("pictures of the window from its first to the movie: %s\n", qPrintable(seen.join(' ')));
    const QByteArray shots = qgetenv("QORV_DESKTOP_SHOTS");
    if (!shots.isEmpty() && !loading.isNull()) {
        loading.save(QString::fromLocal8Bit(shots) + "/loading-window.png");
    }
}
