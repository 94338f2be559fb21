// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/movie/MovieFile.h"

#include "tools/swf/SwfWriter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A movie body: a 1-bit-field frame rectangle, rate and count, then the given tags and an end tag.
QByteArray body(const QByteArray& tags) {
    QByteArray b;
    b.append(char(0x08)).append(char(0)); // RECT with 1-bit fields, padded to two bytes
    b.append(char(0)).append(char(12));   // frame rate
    b.append(char(1)).append(char(0));    // frame count
    b.append(tags);
    b.append(char(0)).append(char(0));
    return b;
}

QByteArray tag(int code, const QByteArray& data) {
    QByteArray t;
    const int head = (code << 6) | int(data.size());
    t.append(char(head & 0xff)).append(char(head >> 8)).append(data);
    return t;
}

QByteArray movie(const char* signature, const QByteArray& body) {
    QByteArray header(signature);
    header.append(char(8));
    const quint32 length = quint32(8 + body.size());
    for (int i = 0; i < 4; ++i) {
        header.append(char((length >> (8 * i)) & 0xff));
    }
    if (QByteArray(signature) == "CWS") {
        return header + qCompress(body).mid(4); // a zlib stream without Qt's length prefix
    }
    return header + body;
}

const QByteArray red = tag(9, QByteArray("\xff\x10\x00", 3));
// An action tag whose constant pool names the pop-up command, as a movie that opens pop-ups has.
const QByteArray popUpAction = tag(12, QByteArray("\x88\x0c\x00\x01\x00PopUpForm\x00\x00", 15));
// The command's name across the boundary between two inflated chunks of 256 KB.
const QByteArray popUpAcrossChunks = QByteArray(256 * 1024 - 6 - 4, 'x') + "PopUpForm";

} // namespace

TEST(MovieFile, TellsPlayableMoviesFromBrokenOnes) {
    const QByteArray compressed = movie("CWS", body(tag(1, {}) + red));
    const struct {
        const char* what;
        QByteArray data;
        bool playable;
        const char* background;
        bool opensPopUps = false;
    } cases[] = {
        {"plain", movie("FWS", body(red)), true, "#ff1000"},
        {"compressed", compressed, true, "#ff1000"},
        {"no background", movie("FWS", body(tag(1, {}))), true, ""},
        {"lzma is taken on trust", QByteArray("ZWS\x0a\0\0\0\0\0\0\0\0\0", 14), true, ""},
        {"empty", QByteArray(), false, ""},
        {"text file", QByteArray("<html>not a movie</html>"), false, ""},
        {"truncated compressed", compressed.left(compressed.size() - 6), false, ""},
        {"corrupt compressed", compressed.left(10) + QByteArray(40, 'x'), false, ""},
        {"tag longer than the file", movie("FWS", body(QByteArray("\x3f\x02\xff\xff\xff\x7f", 6))), true, ""},
        {"plain, opens pop-ups", movie("FWS", body(red + popUpAction)), true, "#ff1000", true},
        {"compressed, opens pop-ups", movie("CWS", body(red + popUpAction)), true, "#ff1000", true},
        {"command across two chunks", movie("CWS", body(popUpAcrossChunks)), true, "", true},
        {"name only in part", movie("CWS", body(popUpAcrossChunks.chopped(1))), true, "", false},
    };
    for (const auto& c : cases) {
        const MovieFileInfo info = inspectMovieData(c.data);
        EXPECT_EQ(info.problem.isEmpty(), c.playable) << c.what << ": " << info.problem.toStdString();
        EXPECT_EQ(info.backgroundColor, QString::fromUtf8(c.background)) << c.what;
        EXPECT_EQ(info.opensPopUps, c.opensPopUps) << c.what;
    }
}

TEST(MovieFile, MissingFileIsAProblem) {
    QTemporaryDir temp;
    EXPECT_FALSE(inspectMovieFile(temp.path() + "/none.swf").problem.isEmpty());
    EXPECT_FALSE(inspectMovieFile(temp.path()).problem.isEmpty());
}

// The stage's size comes from the movie's frame rectangle, compressed or not (the printed page's area).
TEST(MovieFile, ReadsTheStageSize) {
    swf::SwfWriter writer(swf::Stage{640, 480, 24.0, 8});
    writer.showFrame();
    const std::vector<std::uint8_t> data = writer.finish();
    const QByteArray plain(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
    const QByteArray compressed = "CWS" + plain.mid(3, 5) + qCompress(plain.mid(8)).mid(4);
    for (const QByteArray& movie : {plain, compressed}) {
        const MovieFileInfo info = inspectMovieData(movie);
        EXPECT_TRUE(info.problem.isEmpty());
        EXPECT_EQ(info.stageWidth, 640);
        EXPECT_EQ(info.stageHeight, 480);
    }
    EXPECT_EQ(inspectMovieData(::movie("FWS", body({}))).stageWidth, 0); // an empty rectangle: unknown
}
