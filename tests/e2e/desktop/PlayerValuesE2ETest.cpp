// SPDX-License-Identifier: GPL-3.0-or-later
// What a book reads about its player: the values the Flash control in a Windows desktop program on a Korean
// system gave, which books branch on (a print button shown only with hasPrinting, "no sound" without
// hasAudio, a start page checking $version), under a Korean desktop.
#include "Desktop.h"
#include "tools/swf/SwfWriter.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace desktop;

namespace {

using swf::Actions;

const QByteArray kPageVars = "&title=Values&\r\n&width=400&\r\n&height=300&\r\n";

// The screen of the test's X server, as xwininfo gives it.
QString screenSize() {
    QProcess info;
    info.start("xwininfo", {"-root"});
    info.waitForFinished(10000);
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    const auto width = QRegularExpression(R"(Width: (\d+))").match(text);
    const auto height = QRegularExpression(R"(Height: (\d+))").match(text);
    return width.captured(1) + "x" + height.captured(1);
}

// trace(label + "=" + <what value pushes>) for every value a book of this version can read.
std::vector<std::uint8_t> valuesMovie(int version) {
    swf::SwfWriter writer(swf::Stage{400, 300, 24.0, static_cast<std::uint8_t>(version)});
    Actions a;
    const auto traceValue = [&](const std::string& label, const Actions::Emit& value) {
        a.push(label + "=");
        value(a);
        a.add2().trace();
    };
    const auto capability = [&](const std::string& name) {
        traceValue(name, [&](Actions& e) {
            e.push("System").getVariable().push("capabilities").getMember().push(name).getMember();
        });
    };
    for (const char* name : {"avHardwareDisable",
                             "hasAccessibility",
                             "hasAudio",
                             "hasAudioEncoder",
                             "hasEmbeddedVideo",
                             "hasIME",
                             "hasMP3",
                             "hasPrinting",
                             "hasScreenBroadcast",
                             "hasScreenPlayback",
                             "hasStreamingAudio",
                             "hasStreamingVideo",
                             "hasTLS",
                             "hasVideoEncoder",
                             "isDebugger",
                             "isEmbeddedInAcrobat",
                             "localFileReadDisable",
                             "windowlessDisable",
                             "manufacturer",
                             "os",
                             "playerType",
                             "supports32BitProcesses",
                             "supports64BitProcesses",
                             "version",
                             "language",
                             "screenResolutionX",
                             "screenResolutionY",
                             "screenDPI",
                             "screenColor",
                             "pixelAspectRatio",
                             "cpuArchitecture",
                             "maxLevelIDC",
                             "serverString"}) {
        capability(name);
    }
    traceValue("sandboxType", [](Actions& e) {
        e.push("System").getVariable().push("security").getMember().push("sandboxType").getMember();
    });
    traceValue("$version", [](Actions& e) { e.push("$version").getVariable(); });
    traceValue("getVersion()", [](Actions& e) { e.push({0, "getVersion"}).callFunction(); });
    // A book cannot change what the player said.
    a.push("System").getVariable().push("capabilities").getMember().push({"hasAudio", false}).setMember();
    capability("hasAudio");
    a.push("end").trace();
    a.fscommand("done", std::to_string(version));
    a.stop();
    writer.doAction(a);
    writer.showFrame();
    return writer.finish();
}

} // namespace

TEST(PlayerValuesE2E, ABookReadsWhatTheControlOnAKoreanWindowsGave) {
    const QString screen = screenSize();
    ASSERT_TRUE(screen.contains(QRegularExpression(R"(^\d+x\d+$)"))) << screen.toStdString();
    const QStringList expected{
        "avHardwareDisable=false",
        "hasAccessibility=true",
        "hasAudio=true",
        "hasAudioEncoder=true",
        "hasEmbeddedVideo=true",
        "hasIME=true",
        "hasMP3=true",
        "hasPrinting=true",
        "hasScreenBroadcast=false",
        "hasScreenPlayback=true",
        "hasStreamingAudio=true",
        "hasStreamingVideo=true",
        "hasTLS=true",
        "hasVideoEncoder=true",
        "isDebugger=false",
        "isEmbeddedInAcrobat=false",
        "localFileReadDisable=false",
        "windowlessDisable=false",
        "manufacturer=Adobe Windows",
        "os=Windows 10",
        "playerType=ActiveX",
        "supports32BitProcesses=true",
        "supports64BitProcesses=true",
        "version=WIN 32,0,0,465",
        "language=ko",
        "screenResolutionX=" + screen.section('x', 0, 0),
        "screenResolutionY=" + screen.section('x', 1, 1),
        "screenDPI=72",
        "screenColor=color",
        "pixelAspectRatio=1",
        "cpuArchitecture=x86",
        "maxLevelIDC=5.1",
        "serverString=A=t&SA=t&SV=t&EV=t&MP3=t&AE=t&VE=t&ACC=t&PR=t&SP=t&SB=f&DEB=f&V=WIN%2032%2C0%2C0%2C465"
        "&M=Adobe%20Windows&R=" +
            screen +
            "&COL=color&AR=1.0&OS=Windows%2010&ARCH=x86&L=ko&IME=t&PR32=t&PR64=t&PT=ActiveX&AVD=f"
            "&LFD=f&WD=f&TLS=t&ML=5.1&DP=72",
        "sandboxType=localTrusted",
        "$version=WIN 32,0,0,465",
        "getVersion()=WIN 32,0,0,465",
        "hasAudio=true",
        "end",
    };
    // The engine keeps one set of built-in objects for books up to version 6 and one for later ones.
    for (const int version : {5, 6, 8}) {
        SCOPED_TRACE(version);
        Shelf shelf;
        shelf.setLanguage("ko_KR.UTF-8");
        shelf.writeBook(valuesMovie(version), kPageVars);
        ASSERT_TRUE(shelf.start(mainLine("done", QString::number(version)), {"--trace"}))
            << shelf.log().toStdString();
        QStringList traced;
        for (const QString& line : shelf.lines()) {
            if (line.startsWith("[main] ")) {
                traced << line.mid(7);
            }
        }
        shelf.stop();
        EXPECT_EQ(traced.join('\n').toStdString(), expected.join('\n').toStdString());
    }
}
