// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/print/PrintActions.h"

#include "tools/swf/SwfWriter.h"

#include <gtest/gtest.h>

namespace {

QByteArray bytes(const std::vector<std::uint8_t>& data) {
    return QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
}

// A movie whose first frame holds the actions, uncompressed or compressed.
QByteArray movieWith(const swf::Actions& actions, bool compressed) {
    swf::SwfWriter writer(swf::Stage{400, 300, 30.0, 8});
    writer.doAction(actions);
    writer.showFrame();
    QByteArray movie = bytes(writer.finish());
    if (compressed) {
        const QByteArray packed = qCompress(movie.mid(8)).mid(4); // zlib without Qt's length prefix
        movie = "CWS" + movie.mid(3, 5) + packed;
    }
    return movie;
}

QString commandIn(const QByteArray& movie) {
    const qsizetype at = movie.indexOf("FSCommand:");
    return at < 0 ? QString() : QString::fromLatin1(movie.mid(at + 10, movie.indexOf('\0', at) - at - 10));
}

} // namespace

// Each print address becomes an fscommand of the same length that names its form; the movie keeps its
// length and every other byte, and a compressed movie comes back uncompressed.
TEST(PrintActions, PrintAddressesBecomeCommands) {
    const struct {
        const char* url;
        printactions::Area area;
        bool asBitmap;
    } cases[] = {
        {"print:#bmovie", printactions::Area::Movie, false},
        {"print:#bframe", printactions::Area::Frame, false},
        {"Print:#bmax", printactions::Area::Max, false},
        {"printasbitmap:#bmovie", printactions::Area::Movie, true},
        {"printAsBitmap:#bframe", printactions::Area::Frame, true},
        {"printasbitmap:#bmax", printactions::Area::Max, true},
    };
    for (const auto& c : cases) {
        for (const bool compressed : {false, true}) {
            SCOPED_TRACE(std::string(c.url) + (compressed ? " compressed" : ""));
            swf::Actions a;
            a.push({c.url, "_level0"}).getUrl2();
            QByteArray movie = movieWith(a, compressed);
            const QByteArray plain = movieWith(a, false);
            ASSERT_TRUE(printactions::rewrite(movie));
            ASSERT_TRUE(movie.startsWith("FWS"));
            EXPECT_EQ(movie.size(), plain.size());
            const auto print = printactions::fromCommand(commandIn(movie));
            ASSERT_TRUE(print.has_value());
            EXPECT_EQ(print->area, c.area);
            EXPECT_EQ(print->asBitmap, c.asBitmap);
            const qsizetype at = movie.indexOf("FSCommand:");
            EXPECT_EQ(movie.left(at), plain.left(at));
            EXPECT_EQ(movie.mid(at + qstrlen(c.url)), plain.mid(at + qstrlen(c.url)));
        }
    }
}

// A GetURL with a constant level loads into the level before it looks for an fscommand: its target is
// renamed, and named back for the host. A target that is no level stays.
TEST(PrintActions, ConstantLevelTargetsAreRenamed) {
    swf::Actions a;
    a.getUrl("print:#bmovie", "_level10");
    a.getUrl("print:#bframe", "_root.page");
    QByteArray movie = movieWith(a, false);
    ASSERT_TRUE(printactions::rewrite(movie));
    EXPECT_TRUE(movie.contains(QByteArray("_Level10\0", 9)));
    EXPECT_TRUE(movie.contains(QByteArray("_root.page\0", 11)));
    EXPECT_EQ(printactions::targetOf(QStringLiteral("_Level10")), QStringLiteral("_level10"));
    EXPECT_EQ(printactions::targetOf(QStringLiteral("_level0.page")), QStringLiteral("_level0.page"));
}

// What is not a print address, or not a movie, is left alone.
TEST(PrintActions, OtherTextAndFilesStay) {
    swf::Actions a;
    a.push({"print:#bmovie2", "_level0"}).getUrl2();
    a.push({"reprint:#bmovie", "_level0"}).getUrl2();
    a.push({"print:", "_level0"}).getUrl2(); // too short to rewrite in place
    a.fscommand("print", "#bmovie");
    for (const bool compressed : {false, true}) {
        QByteArray movie = movieWith(a, compressed);
        const QByteArray before = movie;
        EXPECT_FALSE(printactions::rewrite(movie));
        EXPECT_EQ(movie, before);
    }
    swf::Actions printing;
    printing.push({"print:#bmovie", "_level0"}).getUrl2();
    QByteArray damaged = movieWith(printing, true);
    damaged.chop(8);
    const QByteArray kept = damaged;
    EXPECT_FALSE(printactions::rewrite(damaged));
    EXPECT_EQ(damaged, kept);
    QByteArray notMovie("print:#bmovie\0", 14);
    EXPECT_FALSE(printactions::rewrite(notMovie));

    for (const char* command : {"", "print", "\x01\x01", "\x01\x02\x01", "\x07\x07\x07"}) {
        EXPECT_FALSE(printactions::fromCommand(QString::fromLatin1(command)).has_value()) << command;
    }
}
