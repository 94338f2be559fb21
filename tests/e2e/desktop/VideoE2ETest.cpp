// SPDX-License-Identifier: GPL-3.0-or-later
// Video keeps playing through the viewer: Ruffle's own video test movies (ruffle-video/, each with the
// pictures Ruffle's test renderer drew of it and the lines it traces), played as books in the real viewer
// and in the same Ruffle build alone in headless Chromium. Each movie's picture is taken once it holds
// still at the end of its video (a one-frame embedded video, or a stream played to its end), so no moment
// has to be caught: both players must come to show the expected picture, the viewer what Ruffle alone
// shows, and trace what the movie traces in Ruffle's own tests.
#include "Desktop.h"
#include "RuffleAlone.h"
#include "tools/swf/SwfWriter.h"
#include "unit/fakes/EventLoopWait.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <iostream>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace desktop;

namespace {

const QString kData = QStringLiteral(QORV_SOURCE_DIR "/tests/e2e/desktop/ruffle-video/");
const QString kMain = QStringLiteral("[main] ");
const QString kTitle = QStringLiteral("Video");
// The longest movie's video lasts 6 s; a player that has not shown its last picture long after that will
// not show it (Ruffle alone waits as long, ruffle-alone.js). Were every movie to fail, both waits together
// stay within the test's time limit.
constexpr int kPlayMs = 20000;

// Ruffle has no test of VP6 through NetStream: this movie plays the frame of its embedded VP6 test
// (vp6-netstream/vp6.flv, or vp6a-netstream/vp6a.flv with alpha) into a video object over the whole
// stage, on the embedded test's background, as that test shows it, and traces the end of the stream.
std::vector<std::uint8_t> streamMovie(const std::string& file, std::uint32_t background) {
    swf::SwfWriter writer(swf::Stage{640, 480, 25.0, 8});
    writer.setBackgroundColor(swf::Color::rgb(background));
    constexpr std::uint16_t kVideo = 1; // the only character
    // DefineVideoStream: id, no frames of its own, 640 x 480, no deblocking or smoothing, no codec
    writer.tag(60, {kVideo, 0, 0, 0, 0x80, 0x02, 0xE0, 0x01, 0, 0});
    writer.placeObject({.depth = 1, .characterId = kVideo, .matrix = {}, .name = "v"});
    swf::Actions a;
    a.push("nc").push({0, "NetConnection"}).newObject().setVariable();
    a.push({swf::Null{}, 1, "nc"}).getVariable().push("connect").callMethod().pop();
    a.push("ns").push("nc").getVariable().push({1, "NetStream"}).newObject().setVariable();
    swf::Actions onStatus;
    const swf::Label other = onStatus.newLabel();
    onStatus.push("info").getVariable().push("code").getMember().push("NetStream.Play.Stop").equals2();
    onStatus.not_().if_(other).push("NetStream.Play.Stop").trace().bind(other);
    a.push("ns").getVariable().push("onStatus");
    a.defineFunction("", {"info"}, onStatus);
    a.setMember();
    a.push("ns").getVariable().push({1, "v"}).getVariable().push("attachVideo").callMethod().pop();
    a.push({file, 1, "ns"}).getVariable().push("play").callMethod().pop();
    a.stop();
    writer.doAction(a);
    writer.showFrame();
    return writer.finish();
}

std::vector<std::uint8_t> vp6StreamMovie() {
    return streamMovie("vp6.flv", 0xFFFFFF);
}

std::vector<std::uint8_t> vp6AlphaStreamMovie() {
    return streamMovie("vp6a.flv", 0xFF6699);
}

// Ruffle's expected pictures were drawn by its wgpu test renderer; both players here draw with its
// canvas renderer. The tolerances are the largest channel differences measured here (docs/testing.md).
// The engine decodes H.263 and VP6 itself, so a player of the same build draws the same pixels; H.264 is
// decoded and turned into colours by the web engine (WebCodecs), whose Chromium is not Debian's.
struct VideoCase {
    const char* folder;
    const char* what;
    QSize stage;
    const char* expected;
    int tolerance;                                  // against the expected picture, in each colour channel
    int aloneTolerance{};                           // against Ruffle alone
    QRect region{};                                 // the whole stage when null
    std::vector<std::uint8_t> (*movie)() = nullptr; // the folder's test.swf when null
};

const std::vector<VideoCase>& cases() {
    static const std::vector<VideoCase> table = {
        {"h263-embedded", "Sorenson H.263, embedded", {640, 480}, "output.expected.png", 0},
        {"vp6-embedded", "VP6, embedded", {640, 480}, "output.expected.png", 0},
        // The canvas renderer lays the video's alpha over the stage otherwise than Ruffle's test renderer:
        // 65 at most in a channel, in both players alike.
        {"vp6a-embedded", "VP6 with alpha, embedded", {640, 480}, "output.expected.png", 65},
        {"vp6-netstream",
         "VP6 in FLV, AS2 NetStream",
         {640, 480},
         "../vp6-embedded/output.expected.png",
         0,
         0,
         {},
         vp6StreamMovie},
        {"vp6a-netstream",
         "VP6 with alpha in FLV, AS2 NetStream",
         {640, 480},
         "../vp6a-embedded/output.expected.png",
         65,
         0,
         {},
         vp6AlphaStreamMovie},
        {"h263-netstream-avm1", "Sorenson H.263 in FLV, AS2 NetStream", {550, 400}, "output.expected.png", 0},
        {"h263-netstream-avm2", "Sorenson H.263 in FLV, AS3 NetStream", {550, 400}, "output.expected.png", 0},
        {"screenvideo-netstream-avm1",
         "Screen video in FLV, AS2 NetStream",
         {128, 128},
         "output.expected.png",
         0},
        // The movie's timeline draws black bars over the top and the bottom rows that count its frames; it
        // goes on after the video's last frame, so only the rows between are the video's alone. There
        // Ruffle's pictures of the video's frames 2 to 11 differ by 4 at most in a channel, so the check
        // shows that H.264 is decoded and drawn, not which of its frames is shown.
        {"h264-netstream",
         "H.264 in FLV, AS3 NetStream",
         {256, 192},
         "frame11.expected.png",
         4,
         4,
         QRect(0, 32, 256, 128)},
    };
    return table;
}

QRect regionOf(const VideoCase& c) {
    return c.region.isNull() ? QRect(QPoint(0, 0), c.stage) : c.region;
}

struct Difference {
    int largest = 0; // the largest difference of a colour channel
    int beyond = 0;  // pixels with a channel differing by more than the tolerance
};

Difference differ(const QImage& shown, const QImage& expected, const QRect& region, int tolerance) {
    Difference d;
    if (shown.width() < region.right() + 1 || shown.height() < region.bottom() + 1 ||
        expected.width() < region.right() + 1 || expected.height() < region.bottom() + 1) {
        return {255, int(region.width() * region.height())};
    }
    for (int y = region.top(); y <= region.bottom(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        for (int x = region.left(); x <= region.right(); ++x) {
            const int channel =
                std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                          std::abs(qBlue(a[x]) - qBlue(b[x]))});
            d.largest = std::max(d.largest, channel);
            d.beyond += channel > tolerance ? 1 : 0;
        }
    }
    return d;
}

std::string describe(const Difference& d) {
    return "largest channel difference " + std::to_string(d.largest) + ", " + std::to_string(d.beyond) +
           " pixels beyond the tolerance";
}

QByteArray movieOf(const VideoCase& c) {
    if (!c.movie) {
        return Shelf::readFile(kData + c.folder + "/test.swf");
    }
    const std::vector<std::uint8_t> bytes = c.movie();
    return {reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())};
}

// The case's movie and the FLV files it plays, in a folder.
void copyMovie(const VideoCase& c, const QString& folder, const QString& movieName) {
    const QString from = kData + c.folder;
    for (const QString& name : QDir(from).entryList({"*.flv"}, QDir::Files)) {
        QFile::copy(from + "/" + name, folder + "/" + name);
    }
    Shelf::writeFile(folder + "/" + movieName, movieOf(c));
}

QImage expectedPicture(const VideoCase& c) {
    return QImage(kData + c.folder + "/" + c.expected).convertToFormat(QImage::Format_RGB32);
}

// The lines Ruffle's test expects the movie to trace; none when it has no output.txt.
QStringList expectedTraces(const VideoCase& c) {
    QFile file(kData + c.folder + "/output.txt");
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
    lines.removeLast(); // after the last line's end
    return lines;
}

// A player's trace lines after their label, without Ruffle's warnings: a stream may be drawn before its
// first frame is decoded, or not, and the MP3 decoder may warn about a frame, or not. A warning of the
// MP3 decoder ends in lines that name where in its code it was written ("log.file = ...").
QStringList tracesAfter(const QStringList& lines, const QString& label) {
    QStringList traces;
    bool inWarning = false;
    for (const QString& line : lines) {
        if (!line.startsWith(label)) {
            continue;
        }
        const QString text = line.mid(label.size());
        inWarning =
            text.startsWith("WARN ") || text.startsWith("ERROR ") || (inWarning && text.startsWith("log."));
        if (!inWarning) {
            traces << text;
        }
    }
    return traces;
}

void keep(const QImage& picture, const QString& name) {
    const QString folder = qEnvironmentVariable("QORV_DESKTOP_SHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        picture.save(folder + "/" + name + ".png");
    }
}

struct Played {
    QImage picture;
    QStringList traces;
    bool done = false;
};

// The movie as a book in the viewer, its window's client area made the size of the stage so that Ruffle
// draws it unscaled: the window's picture once it has traced its lines and shows the expected picture.
Played inViewer(const VideoCase& c) {
    Shelf shelf;
    copyMovie(c, shelf.app(), QStringLiteral("QORVViewer.swf"));
    Shelf::writeFile(shelf.app() + "/QORVViewer_Page_img/Page_var.txt",
                     QStringLiteral("&title=%1&\r\n&width=%2&\r\n&height=%3&\r\n")
                         .arg(kTitle)
                         .arg(c.stage.width())
                         .arg(c.stage.height())
                         .toUtf8());
    Played played;
    if (!shelf.launch({"--trace"})) {
        ADD_FAILURE() << "the viewer did not start";
        return played;
    }
    const QString id = shelf.window(kTitle, kStartMs);
    if (id.isEmpty()) {
        ADD_FAILURE() << "no window: " << shelf.log().toStdString();
        return played;
    }
    const QImage expected = expectedPicture(c);
    const qsizetype traceLines = expectedTraces(c).size();
    played.done = testwait::waitFor(
        [&] {
            // Asked again until it holds: the window may still be taking the size the book's page
            // variables gave it.
            if (inspect(id).client.size() != c.stage) {
                run("xdotool",
                    {"windowsize", id, QString::number(c.stage.width()), QString::number(c.stage.height())});
                return false;
            }
            if (tracesAfter(shelf.lines(), kMain).size() < traceLines) {
                return false;
            }
            played.picture = grab(id);
            return played.picture.size() == c.stage &&
                   differ(played.picture, expected, regionOf(c), c.tolerance).beyond == 0;
        },
        kPlayMs);
    played.traces = tracesAfter(shelf.lines(), kMain);
    if (!played.done) {
        ADD_FAILURE() << c.folder << ": the viewer's log: " << shelf.log().toStdString();
    }
    shelf.stop();
    return played;
}

std::map<QString, Played> inRuffleAlone() {
    QTemporaryDir movies;
    std::vector<AloneMovie> plan;
    for (const VideoCase& c : cases()) {
        QDir().mkpath(movies.filePath(c.folder));
        copyMovie(c, movies.filePath(c.folder), QStringLiteral("test.swf"));
        plan.push_back({.label = QStringLiteral("[%1] ").arg(c.folder),
                        .file = movies.filePath(c.folder) + "/test.swf",
                        .stage = c.stage,
                        .picture = {kData + c.folder + "/" + c.expected, regionOf(c), c.tolerance, 0},
                        .traceLines = int(expectedTraces(c).size())});
    }
    const QStringList log = ruffleAlone(plan);
    std::map<QString, Played> played;
    for (const VideoCase& c : cases()) {
        const QString label = QStringLiteral("[%1] ").arg(c.folder);
        Played& p = played[c.folder];
        p.traces = tracesAfter(log, label);
        p.done = !log.contains(label + "timed out");
        const QString picturePrefix = "picture " + label;
        for (const QString& line : log) {
            if (line.startsWith(picturePrefix)) {
                const QByteArray url = line.mid(picturePrefix.size()).toLatin1();
                p.picture = QImage::fromData(QByteArray::fromBase64(url.mid(url.indexOf(',') + 1)), "PNG")
                                .convertToFormat(QImage::Format_RGB32);
            }
        }
    }
    return played;
}

} // namespace

// Each movie shows in the viewer what it shows in Ruffle alone, both come to Ruffle's expected picture
// within the tolerance measured for its renderer, and both trace what Ruffle's test expects.
TEST(Video, RuffleVideoMoviesPlayInTheViewerAsInRuffleAlone) {
    ASSERT_TRUE(windowManagerRuns());
    std::map<QString, Played> viewer;
    for (const VideoCase& c : cases()) {
        viewer[c.folder] = inViewer(c);
    }
    const std::map<QString, Played> alone = inRuffleAlone();
    for (const VideoCase& c : cases()) {
        SCOPED_TRACE(std::string(c.folder) + " (" + c.what + ")");
        const QImage expected = expectedPicture(c);
        const QStringList traces = expectedTraces(c);
        const Played& v = viewer[c.folder];
        const Played& a = alone.at(c.folder);
        keep(v.picture, QStringLiteral("video-%1-viewer").arg(c.folder));
        keep(a.picture, QStringLiteral("video-%1-alone").arg(c.folder));
        const Difference viewerToExpected = differ(v.picture, expected, regionOf(c), c.tolerance);
        const Difference aloneToExpected = differ(a.picture, expected, regionOf(c), c.tolerance);
        const Difference viewerToAlone = differ(v.picture, a.picture, regionOf(c), c.aloneTolerance);
        EXPECT_TRUE(v.done) << "the viewer: " << describe(viewerToExpected);
        EXPECT_TRUE(a.done) << "Ruffle alone: " << describe(aloneToExpected);
        EXPECT_EQ(viewerToAlone.beyond, 0) << "the viewer against Ruffle alone: " << describe(viewerToAlone);
        EXPECT_EQ(v.traces.join('\n').toStdString(), traces.join('\n').toStdString());
        EXPECT_EQ(a.traces.join('\n').toStdString(), traces.join('\n').toStdString());
        if (qEnvironmentVariableIsSet("QORV_VIDEO_FIGURES")) {
            std::cout << c.folder
                      << ": the viewer against the expected picture: " << describe(viewerToExpected)
                      << "; Ruffle alone against it: " << describe(aloneToExpected)
                      << "; the viewer against Ruffle alone: " << describe(viewerToAlone) << "\n";
        }
    }
}
