// SPDX-License-Identifier: GPL-3.0-or-later
// A video the engine cannot play: an MP4 file played through NetStream, which Ruffle hands to a video
// element of the browser in a pop-up over the stage. Before the viewer kept it from there, the pop-up
// covered the whole book with a video that never loaded, the reader's clicks no longer reached the movie,
// and the refused load was taken for a link and the file opened in the reader's video program.
#include "Desktop.h"
#include "tools/swf/SwfWriter.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

using namespace desktop;

namespace {

const QString kClip = QStringLiteral(QORV_SOURCE_DIR "/tests/e2e/desktop/ruffle-video/netstream-mp4/hsv.mp4");
const QByteArray kPageVars = "&title=MP4&\r\n&width=400&\r\n&height=300&\r\n";
const QString kNotPlayed =
    QStringLiteral("[RufflePlayer] video not played (the engine plays only FLV through NetStream): ");

// <stream> = new NetStream(nc); <stream>.play(file);
void playStream(swf::Actions& a, const std::string& stream, const std::string& file) {
    a.push(stream).push("nc").getVariable().push({1, "NetStream"}).newObject().setVariable();
    a.push({file, 1, stream}).getVariable().push("play").callMethod().pop();
}

} // namespace

// The viewer says once that it does not play the file, though two streams play it, and the book plays
// on: its stage shows, the reader's clicks reach it and its commands arrive; nothing else is opened.
TEST(Video, AnMp4StreamIsReportedOnceAndTheBookPlaysOn) {
    ASSERT_TRUE(windowManagerRuns());
    Shelf shelf;
    ASSERT_TRUE(QFile::copy(kClip, shelf.app() + "/clip.mp4"));
    StepBook book;
    // nc = new NetConnection(); nc.connect(null);
    book.firstFrame.push("nc").push({0, "NetConnection"}).newObject().setVariable();
    book.firstFrame.push({swf::Null{}, 1, "nc"}).getVariable().push("connect").callMethod().pop();
    playStream(book.firstFrame, "first", "clip.mp4");
    playStream(book.firstFrame, "second", "clip.mp4");
    book.steps = {{{"ready", ""}}, {{"clicked", "1"}}, {{"clicked", "2"}}};
    shelf.writeBook(stepMovie(book), kPageVars);
    ASSERT_TRUE(shelf.start(mainLine("ready", ""))) << shelf.log().toStdString();

    const QString line = shelf.waitLineStartingWith(kNotPlayed);
    EXPECT_TRUE(line.endsWith("/clip.mp4")) << shelf.log().toStdString();
    const QString id = shelf.window("MP4");
    ASSERT_TRUE(painted(id)) << "no pop-up over the stage";
    for (const char* n : {"1", "2"}) {
        Shelf::click(id);
        EXPECT_TRUE(shelf.waitLine(mainLine("clicked", n))) << shelf.log().toStdString();
    }
    QStringList aboutTheFile;
    for (const QString& l : shelf.lines()) {
        if (l.contains("clip.mp4")) {
            aboutTheFile << l;
        }
    }
    EXPECT_EQ(aboutTheFile, QStringList{line});
    EXPECT_EQ(shelf.started(), QStringList());
    shelf.stop();
}
