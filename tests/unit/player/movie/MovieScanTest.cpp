// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/movie/MovieScan.h"
#include "player/movie/FlvFile.h"

#include "CheckCollection.h"
#include "tools/swf/SwfWriter.h"

#include <QBuffer>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Wraps the writer's byte vector in the QByteArray form that scanMovie takes; the QByteArray
// constructor given a pointer and a size copies the bytes.
QByteArray bytes(const Bytes& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

// Builds a one-frame movie with a 640 by 480 stage at 15 frames a second that holds the given
// actions. The version defaults to 8; ReadsHeaderOfEachCompression passes 10, so a matching
// version shows the header field is really read.
Bytes frameMovie(const swf::Actions& actions, std::uint8_t version = 8) {
    swf::SwfWriter w(swf::Stage{.width = 640, .height = 480, .frameRate = 15.0, .version = version});
    w.doAction(actions);
    w.showFrame();
    return w.finish();
}

// Builds a one-frame movie on the writer's default stage with one raw tag of the given code and
// body. This lets a case feed exact tag bytes for which the writer has no helper.
Bytes withTag(std::uint16_t code, const Bytes& body) {
    swf::SwfWriter w;
    w.tag(code, body);
    w.showFrame();
    return w.finish();
}

// Scripts as the authoring tool compiles them, and what the reader must take from them.
TEST(MovieScan, ReadsConstantCommandsAndAddressesOfScripts) {
    // Each script fills a fresh Actions buffer. The expected lists are compared as whole lists, in
    // order, so the scan must report commands and addresses in the order the script runs them.
    struct Case {
        const char* name;
        std::function<void(swf::Actions&)> script;
        QStringList commands; // "command|args", "(computed)" for a computed argument
        QStringList urls;     // "kind|url|target"
    };
    // The url kinds seen here are 0 for a web link, 1 for loading a movie, 2 for loading variables
    // and 3 for print. A "fscommand:" prefix is read whatever its letter case, as the last case
    // shows.
    const Case cases[] = {
        {"fscommand with constants",
         [](swf::Actions& a) { a.fscommand("QORV", "function_full"); },
         {"QORV|function_full"},
         {}},
        {"fscommand with a pushed argument",
         [](swf::Actions& a) {
             // A pushed "FSCommand:" address followed by getUrl2 must read the same as the
             // fscommand helper, with the prefix stripped to leave the command "exec".
             a.push({"FSCommand:exec", "doc.pdf"}).getUrl2();
         },
         {"exec|doc.pdf"},
         {}},
        {"fscommand with a computed argument",
         [](swf::Actions& a) {
             // The argument is built by an add at run time, so no constant can be read for it and
             // the command is reported with argsKnown false.
             a.fscommand("function", [](swf::Actions& b) {
                 b.push({"PopUpForm@@@", "n"}).getVariable().add2();
             });
         },
         {"function|(computed)"},
         {}},
        {"fscommand through the constant pool",
         [](swf::Actions& a) {
             // The pushes are constant-pool indices 0 and 1, so the scan must resolve them through
             // the pool to reach the same command as literal pushes would.
             a.constantPool({"FSCommand:formcontrol", "resize"})
                 .push({swf::Constant{0}, swf::Constant{1}})
                 .getUrl2();
         },
         {"formcontrol|resize"},
         {}},
        {"print button",
         [](swf::Actions& a) { a.getUrl("print:#bmovie", "_level0"); },
         {},
         {"3|print:#bmovie|_level0"}},
        {"loadMovieNum",
         [](swf::Actions& a) { a.loadMovieNum("page2.swf", 1); },
         {},
         {"1|page2.swf|_level1"}},
        {"loadMovie into a clip",
         [](swf::Actions& a) {
             // The target comes from getVariable, so it is not a constant and the url is recorded
             // with an empty target. The flag passed here still gives kind 1, the same as
             // loadMovieNum.
             a.push({"clip.swf", "holder"}).getVariable().getUrl2(swf::SendVars::None, true);
         },
         {},
         {"1|clip.swf|"}},
        {"loadVariables",
         [](swf::Actions& a) {
             // Sending variables by Get with the last flag set makes this kind 2. The "_root"
             // target is a literal, so it is kept.
             a.push({"http://x.org/v.txt", "_root"}).getUrl2(swf::SendVars::Get, false, true);
         },
         {},
         {"2|http://x.org/v.txt|_root"}},
        {"web link",
         [](swf::Actions& a) { a.getUrl("http://example.org/", "_blank"); },
         {},
         {"0|http://example.org/|_blank"}},
        {"fscommand in any case",
         [](swf::Actions& a) { a.getUrl("fscommand:QORV", "function_close"); },
         {"QORV|function_close"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        swf::Actions a;
        c.script(a);
        // Every case uses the default version 8 movie, and none of them may leave a problem
        // behind.
        const movie::MovieFacts f = movie::scanMovie(bytes(frameMovie(a)));
        EXPECT_TRUE(f.swf.problem.isEmpty()) << f.swf.problem.toStdString();
        QStringList commands;
        for (const movie::FsCommand& fs : f.fscommands) {
            // A computed argument prints as a fixed marker, so whatever text args holds is never
            // compared in that case.
            commands << fs.command + QLatin1Char('|') +
                            (fs.argsKnown ? fs.args : QStringLiteral("(computed)"));
        }
        QStringList urls;
        for (const movie::UrlAction& u : f.urls) {
            // The kind is printed as its integer, joined to the url and the target by '|'. An
            // empty target leaves a trailing '|', as in "1|clip.swf|".
            urls << QStringLiteral("%1|%2|%3").arg(int(u.kind)).arg(u.url, u.target);
        }
        EXPECT_EQ(commands, c.commands);
        EXPECT_EQ(urls, c.urls);
    }
}

// The same movie is stored plain, zlib-compressed and LZMA-compressed. Every header field must
// read alike in all three, which shows the body is inflated before anything is read from it.
TEST(MovieScan, ReadsHeaderOfEachCompression) {
    swf::Actions a;
    a.fscommand("QORV", "function_full");
    const Bytes plain = frameMovie(a, 10);
    struct Case {
        const char* name;
        Bytes file;
        movie::Compression compression;
    };
    const Case cases[] = {{"FWS", plain, movie::Compression::None},
                          {"CWS", checkcollection::compressZlib(plain), movie::Compression::Zlib},
                          {"ZWS", checkcollection::compressLzma(plain), movie::Compression::Lzma}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const movie::MovieFacts f = movie::scanMovie(bytes(c.file));
        EXPECT_TRUE(f.swf.problem.isEmpty()) << f.swf.problem.toStdString();
        EXPECT_EQ(f.swf.compression, c.compression);
        EXPECT_EQ(f.swf.version, 10);
        EXPECT_EQ(f.swf.stageWidth, 640);
        EXPECT_EQ(f.swf.stageHeight, 480);
        EXPECT_DOUBLE_EQ(f.swf.frameRate, 15.0);
        EXPECT_EQ(f.swf.frameCount, 1);
        // ASSERT rather than EXPECT, so that the [0] below is never read when the list is empty.
        ASSERT_EQ(f.fscommands.size(), 1);
        EXPECT_EQ(f.fscommands[0].args, QStringLiteral("function_full"));
    }
}

// Damaged and hostile files: each is a problem in words, never a crash or an allocation of what the
// header claims.
TEST(MovieScan, NamesWhatIsWrongWithADamagedMovie) {
    swf::Actions a;
    a.fscommand("QORV", "function_full");
    const Bytes plain = frameMovie(a);
    // Dropping the last 6 bytes of the zlib stream means inflation stops short of the length in
    // the header, which must be named as a file that ends early.
    Bytes cut = checkcollection::compressZlib(plain);
    cut.resize(cut.size() - 6);
    Bytes lzmaCut = checkcollection::compressLzma(plain);
    lzmaCut.resize(lzmaCut.size() / 2);
    // Bytes 4 to 7 hold the little-endian uncompressed length. 0xFF 0xFF 0xFF 0x7F gives
    // 0x7FFFFFFF, which is 2147483647. That must be refused as too large before any buffer of that
    // size is made.
    Bytes huge = plain;
    huge[4] = huge[5] = huge[6] = 0xFF;
    huge[7] = 0x7F;
    // A declared length of 4 is smaller than the header that holds it.
    Bytes shortLength = plain;
    shortLength[4] = 4;
    shortLength[5] = shortLength[6] = shortLength[7] = 0;
    // The file is cut 6 bytes short and its length is rewritten to match, so the header agrees and
    // only a tag whose length runs past the end reveals the damage. Only byte 4 is rewritten, so
    // this holds only while the length fits in one byte.
    Bytes tagPastEnd = plain;
    tagPastEnd.resize(tagPastEnd.size() - 6); // into the frame script, past the frame and end tags
    tagPastEnd[4] = static_cast<std::uint8_t>(tagPastEnd.size());
    struct Case {
        const char* name;
        QByteArray file;
        const char* problem;
    };
    // In the "header only" case, ten bytes give a length of 10 that agrees with the file, but they
    // stop before the rest of the header.
    const Case cases[] = {
        {"empty", {}, "not a Flash movie"},
        {"text", "hello, world", "not a Flash movie"},
        {"cut zlib body", bytes(cut), "damaged: the file ends early"},
        {"cut LZMA body", bytes(lzmaCut), "damaged: the file ends early"},
        {"claims 2 GB", bytes(huge), "too large"},
        {"length shorter than the header", bytes(shortLength), "damaged: the header gives a length"},
        {"tag past the end", bytes(tagPastEnd), "damaged: a tag runs past the end"},
        {"header only", QByteArray("FWS\x08\x0A\x00\x00\x00\x78\x00", 10),
         "damaged: the movie ends inside its header"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const movie::MovieFacts f = movie::scanMovie(c.file);
        // Only the prefix is compared, so the problem text may carry detail after its fixed
        // opening.
        EXPECT_TRUE(f.swf.problem.startsWith(QLatin1String(c.problem))) << f.swf.problem.toStdString();
    }
}

TEST(MovieScan, ReadsVideoSoundFontsAndActionScript3) {
    // The font movie is built ahead of the cases because defineDeviceFont needs its own writer; it
    // is finished inside the case list.
    swf::SwfWriter fonts;
    fonts.defineDeviceFont(swf::DeviceFont{.name = "Gulim"});
    fonts.showFrame();
    struct Case {
        const char* name;
        Bytes file;
        std::function<void(const movie::MovieFacts&)> expect;
    };
    // Each case carries its own check. The stream-head case expects an empty list, so a stream
    // head that declares no samples adds no sound format.
    const Case cases[] = {
        {"video stream", withTag(60, {1, 0, 10, 0, 0x40, 0x01, 0xF0, 0x00, 0x00, 7}),
         [](const movie::MovieFacts& f) { EXPECT_EQ(f.videoCodecs, QList<int>{7}); }},
        {"event sound", withTag(14, {2, 0, 0x2F, 0, 0, 0, 0}),
         [](const movie::MovieFacts& f) { EXPECT_EQ(f.soundFormats, QList<int>{2}); }},
        {"stream head without samples", withTag(18, {0, 0x2F, 0, 0, 0, 0}),
         [](const movie::MovieFacts& f) { EXPECT_TRUE(f.soundFormats.isEmpty()); }},
        {"device font", fonts.finish(),
         [](const movie::MovieFacts& f) { EXPECT_EQ(f.deviceFonts, QStringList{"Gulim"}); }},
        {"file attributes of ActionScript 3", withTag(69, {0x08, 0, 0, 0}),
         [](const movie::MovieFacts& f) { EXPECT_TRUE(f.actionScript3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const movie::MovieFacts f = movie::scanMovie(bytes(c.file));
        EXPECT_TRUE(f.swf.problem.isEmpty()) << f.swf.problem.toStdString();
        c.expect(f);
    }
}

// checkcollection::flv takes a video codec and an optional sound format. Given only the video
// codec, the file has no sound and inspectFlv reports -1.
TEST(FlvFile, ReadsTheCodecOfItsFirstTags) {
    struct Case {
        Bytes file;
        int video;
        int sound;
    };
    const Case cases[] = {{checkcollection::flv(2), 2, -1},
                          {checkcollection::flv(3), 3, -1},
                          {checkcollection::flv(4, 2), 4, 2},
                          {checkcollection::flv(5), 5, -1},
                          {checkcollection::flv(7, 10), 7, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.video);
        QByteArray data = bytes(c.file);
        // inspectFlv reads from a QIODevice, so the bytes are served through a QBuffer. The data
        // it points to must outlive the buffer.
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        const movie::FlvInfo info = movie::inspectFlv(buffer);
        EXPECT_TRUE(info.problem.isEmpty());
        EXPECT_EQ(info.videoCodec, c.video);
        EXPECT_EQ(info.soundFormat, c.sound);
    }
    // An empty file, a header cut off at 9 bytes and plain text must each be reported as a
    // problem.
    for (const QByteArray& bad :
         {QByteArray(), QByteArray("FLV\x01\x05\x00\x00\x00\x09", 9), QByteArray("not a video")}) {
        QByteArray data = bad;
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        EXPECT_FALSE(movie::inspectFlv(buffer).problem.isEmpty());
    }
}

} // namespace
