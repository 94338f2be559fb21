// SPDX-License-Identifier: GPL-3.0-or-later
// What a book reads about its player: the values the Flash control in a Windows desktop program on a Korean
// system gave, which books branch on (a print button shown only with hasPrinting, "no sound" without
// hasAudio, a start page checking $version), under a Korean desktop.
#include "Desktop.h"
#include "PlayerFixtures.h"
#include "tools/swf/Abc.h"
#include "tools/swf/SwfWriter.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace desktop;

namespace {

using swf::Actions;

// The page variables every book in this file is written with: each "&name=value&" pair on its own
// CRLF-ended line gives a 400 by 300 page titled Values.
const QByteArray kPageVars = "&title=Values&\r\n&width=400&\r\n&height=300&\r\n";

// The screen of the test's X server, as xwininfo gives it.
QString screenSize() {
    QProcess info;
    info.start("xwininfo", {"-root"});
    // Waits up to ten seconds for xwininfo; if it never answers, the regexes below find nothing
    // and the result is just "x", which the values test rejects before using it.
    info.waitForFinished(10000);
    const QString text = QString::fromUtf8(info.readAllStandardOutput());
    const auto width = QRegularExpression(R"(Width: (\d+))").match(text);
    const auto height = QRegularExpression(R"(Height: (\d+))").match(text);
    // For "Width: 1280" and "Height: 1024" in the output this gives "1280x1024", the form the
    // screen resolution and serverString values are built from.
    return width.captured(1) + "x" + height.captured(1);
}

// trace(label + "=" + <what value pushes>) for every value a book of this version can read.
std::vector<std::uint8_t> valuesMovie(int version) {
    // The version argument becomes the stage's last field, so the values test gets one movie per
    // book version it tries.
    swf::SwfWriter writer(swf::Stage{400, 300, 24.0, static_cast<std::uint8_t>(version)});
    Actions a;
    // The label is pushed before the value so that add2 yields label + value; for example
    // "hasPrinting=" and true become the traced line "hasPrinting=true".
    const auto traceValue = [&](const std::string& label, const Actions::Emit& value) {
        a.push(label + "=");
        value(a);
        a.add2().trace();
    };
    // Reads System.capabilities[name] in three steps: getVariable for System, then two getMember
    // calls.
    const auto capability = [&](const std::string& name) {
        traceValue(name, [&](Actions& e) {
            e.push("System").getVariable().push("capabilities").getMember().push(name).getMember();
        });
    };
    // The order of these names must match the expected list in the values test, which compares the
    // whole trace as one string.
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
    // {0, "getVersion"} pushes the argument count and then the name, so callFunction calls
    // getVersion with no arguments.
    traceValue("getVersion()", [](Actions& e) { e.push({0, "getVersion"}).callFunction(); });
    // A book cannot change what the player said.
    a.push("System").getVariable().push("capabilities").getMember().push({"hasAudio", false}).setMember();
    // hasAudio is read again after the book sets it to false; the expected list has
    // "hasAudio=true" at this point, so the assignment must not stick.
    capability("hasAudio");
    a.push("end").trace();
    // The test waits for this "done" line, carrying the version number, before it reads the traced
    // lines.
    a.fscommand("done", std::to_string(version));
    a.stop();
    writer.doAction(a);
    writer.showFrame();
    return writer.finish();
}

// An ActionScript 2 book that reads data.txt and nothing.txt with LoadVars and child.swf with a
// MovieClipLoader, and sends fscommand("status", "<what> <the status reported>") for each.
std::vector<std::uint8_t> statusMovie2() {
    using swf::Function2;
    using swf::Register;
    swf::SwfWriter writer(swf::Stage{400, 300, 24.0, 8});
    Actions a;
    // function (s) { fscommand("status", what + " " + s); } for the last argument of the call
    const auto reporter = [](const std::string& what, std::vector<std::string> params) {
        Function2 f{.name = "", .params = params};
        Actions body;
        body.fscommand("status", [&](Actions& e) {
            // The reported status is always the handler's last parameter: s for onHTTPStatus(s),
            // and s as well for onLoadComplete(target, s).
            e.push(what + " ").push(Register{f.paramRegister(params.size() - 1)}).add2();
        });
        return std::pair{f, body};
    };
    for (const auto& [what, file] :
         {std::pair{"LoadVars", "data.txt"}, {"LoadVars missing", "nothing.txt"}}) {
        // Register 1 holds the new LoadVars only for this pass; the second pass overwrites it once
        // the first object has its handler and its load has started.
        a.push({0, "LoadVars"}).newObject().storeRegister(1).pop();
        const auto [f, body] = reporter(what, {"s"});
        // The handler is set before load is called, so the status callback is already in place
        // when the load reports.
        a.push({Register{1}, "onHTTPStatus"}).defineFunction2(f, body).setMember();
        // Arguments go on the stack in reverse, then the count, the object and the method name:
        // this calls loadVars.load(file), and pop drops the result.
        a.push({file, 1, Register{1}, "load"}).callMethod().pop();
    }
    a.push({0, "Object"}).newObject().storeRegister(1).pop();
    const auto [f, body] = reporter("MovieClipLoader", {"target", "s"});
    a.push({Register{1}, "onLoadComplete"}).defineFunction2(f, body).setMember();
    a.push({0, "MovieClipLoader"}).newObject().storeRegister(2).pop();
    a.push({Register{1}, 1, Register{2}, "addListener"}).callMethod().pop();
    // This calls _root.createEmptyMovieClip("child", 1); its result stays on the stack and becomes
    // the target argument of loadClip on the next line, which is why there is no pop here.
    a.push({1, "child", 2, "_root"}).getVariable().push("createEmptyMovieClip").callMethod();
    a.push({"child.swf", 2, Register{2}, "loadClip"}).callMethod().pop();
    a.stop();
    writer.doAction(a);
    writer.showFrame();
    return writer.finish();
}

// The same in ActionScript 3: a URLLoader for data.txt and one for nothing.txt, each reporting its
// HTTPStatusEvent's status.
std::vector<std::uint8_t> statusMovie3() {
    namespace abc = swf::abc;
    abc::Abc a;
    // Builds names in the public (empty) namespace, used for properties and methods of the
    // built-in classes.
    const auto pub = [&a](const char* name) { return a.qname("", name); };
    const std::uint32_t fscommand = a.qname("flash.system", "fscommand");
    abc::Code init;
    init.getLocal(0).pushScope();
    for (const auto& [what, file] :
         {std::pair{"URLLoader ", "data.txt"}, {"URLLoader missing ", "nothing.txt"}}) {
        abc::Code report;
        report.getLocal(0).pushScope();
        report.findPropStrict(fscommand).pushString(a.string("status"));
        // Concatenates what (which already ends in a space) with the status of the event passed in
        // local 1, so a missing file gives "URLLoader missing 0".
        report.pushString(a.string(what)).getLocal(1).getProperty(pub("status")).add();
        report.callPropVoid(fscommand, 2).returnVoid();
        // The handler's method index is what newFunction below needs to build the listener
        // closure.
        const std::uint32_t reported = a.method(1, report, 8, 2, 1);
        const std::uint32_t loader = a.qname("flash.net", "URLLoader");
        const std::uint32_t request = a.qname("flash.net", "URLRequest");
        // Local 1 holds the new URLLoader; the second pass reuses it, after the first loader
        // already has its listener and its load.
        init.findPropStrict(loader).constructProp(loader, 0).setLocal(1);
        init.getLocal(1).pushString(a.string("httpStatus")).newFunction(reported);
        init.callPropVoid(pub("addEventListener"), 2);
        // The loader is pushed first as the receiver; then new URLRequest(file) becomes load's
        // single argument.
        init.getLocal(1).findPropStrict(request).pushString(a.string(file)).constructProp(request, 1);
        init.callPropVoid(pub("load"), 1);
    }
    init.returnVoid();
    a.script(a.method(0, init, 8, 2, 1));
    return playerfixtures::actionScript3Movie(a);
}

} // namespace

// A book's own files have no HTTP status: the control reported 0 for them, found or not, where the engine
// alone reports 200 (and 404).
TEST(PlayerValuesE2E, ALoadOfTheBooksOwnFileReportsStatusZero) {
    // Each language gets its own Shelf, so nothing from the ActionScript 2 run reaches the
    // ActionScript 3 run.
    for (const bool as3 : {false, true}) {
        SCOPED_TRACE(as3 ? "ActionScript 3" : "ActionScript 2");
        Shelf shelf;
        shelf.writeBook(as3 ? statusMovie3() : statusMovie2(), kPageVars);
        // Only data.txt is written; nothing.txt stays absent, so the "missing" loads have a file
        // that is not found.
        Shelf::writeFile(shelf.app() + "/data.txt", "a=1");
        shelf.writeMovie("child.swf", playerfixtures::quietMovie());
        const QStringList expected =
            as3 ? QStringList{"URLLoader 0", "URLLoader missing 0"}
                : QStringList{"LoadVars 0", "LoadVars missing 0", "MovieClipLoader 0"};
        // Starting waits for the first expected status line; the loop below then waits for each
        // line in turn.
        ASSERT_TRUE(shelf.start(mainLine("status", expected.first()))) << shelf.log().toStdString();
        for (const QString& line : expected) {
            EXPECT_TRUE(shelf.waitLine(mainLine("status", line))) << shelf.log().toStdString();
        }
        // No " 200" may appear anywhere in the log, not only in the status lines.
        EXPECT_FALSE(shelf.log().contains(" 200")) << shelf.log().toStdString();
        shelf.stop();
    }
}

TEST(PlayerValuesE2E, ABookReadsWhatTheControlOnAKoreanWindowsGave) {
    const QString screen = screenSize();
    // The screen size must have the form NxM, because the screen resolution values and R= in
    // serverString are built from it.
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
        // The Korean locale is the reason the expected list has language=ko and L=ko.
        shelf.setLanguage("ko_KR.UTF-8");
        shelf.writeBook(valuesMovie(version), kPageVars);
        // --trace makes the book's trace output appear in the log; start returns once the "done"
        // line for this version appears.
        ASSERT_TRUE(shelf.start(mainLine("done", QString::number(version)), {"--trace"}))
            << shelf.log().toStdString();
        QStringList traced;
        for (const QString& line : shelf.lines()) {
            if (line.startsWith("[main] ")) {
                // Only the main book's lines are kept, with the seven-character "[main] " prefix
                // removed.
                traced << line.mid(7);
            }
        }
        shelf.stop();
        // The lines are joined so that any difference in the values or their order shows up as one
        // failing comparison.
        EXPECT_EQ(traced.join('\n').toStdString(), expected.join('\n').toStdString());
    }
}
