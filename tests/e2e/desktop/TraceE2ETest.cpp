// SPDX-License-Identifier: GPL-3.0-or-later
// What a movie sees of its own level 0, compared with the same movies in the same Ruffle build alone in
// headless Chromium, and the --trace output authors read it by. The viewer prints every trace() line after
// the window's name; the page of Ruffle alone (ruffle-alone/) prints them the same way, so the two outputs
// must be equal line for line.
#include "Desktop.h"
#include "RuffleAlone.h"
#include "tools/swf/SwfWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace desktop;

namespace {

using swf::Actions;
using swf::Register;

const QByteArray kPageVars = "&title=Traces&\r\n&width=400&\r\n&height=300&\r\n";
const QString kMain = QStringLiteral("[main] ");
const QString kPopup = QStringLiteral("[popup popup.swf] ");

// trace(text + <what emit pushes>)
void traceWith(Actions& a, const std::string& text, const Actions::Emit& value) {
    a.push(text);
    value(a);
    a.add2().trace();
}

void traceVariable(Actions& a, const std::string& name) {
    traceWith(a, name + " ", [&](Actions& e) { e.push(name).getVariable(); });
}

// for (k in <variable>) body, with k in register 0. Version 5 enumerates a variable by its name.
void forIn(Actions& a, int version, const std::string& variable, const Actions::Emit& body) {
    a.push(variable);
    if (version >= 6) {
        a.getVariable().enumerate2();
    } else {
        a.op(0x46); // Enumerate
    }
    const swf::Label next = a.newLabel();
    const swf::Label done = a.newLabel();
    a.bind(next).storeRegister(0).push(swf::Null{}).equals2().if_(done);
    body(a);
    a.jump(next);
    a.bind(done);
}

// Every key of _root with its value.
void traceKeys(Actions& a, int version) {
    forIn(a, version, "_root", [](Actions& e) {
        e.push({"key ", Register{0}}).add2().push(" = ").add2();
        e.push("_root").getVariable().push(Register{0}).getMember().add2().trace();
    });
}

// MovieClip.prototype.<name> = function (f) { trace(text + this + " " + f); }
void extendClips(Actions& a, const std::string& name, const std::string& text) {
    Actions body;
    body.push(text).push("this").getVariable().add2().push(" ").add2();
    body.push("f").getVariable().add2().trace();
    a.push("MovieClip").getVariable().push("prototype").getMember().push(name);
    a.defineFunction("", {"f"}, body);
    a.setMember();
}

struct Row {
    std::string name;
    std::function<void(Actions&, int version)> script;
    bool fromVersion6 = false;
    bool placesAClip = false; // an unnamed text field at depth 1, placed by the timeline
};

const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {"url",
         [](Actions& a, int) {
             traceVariable(a, "_url");
             traceVariable(a, "_level0._url");
             traceVariable(a, "_root._url");
         }},
        {"keys", [](Actions& a, int version) { traceKeys(a, version); }},
        {"prototype",
         [](Actions& a, int) {
             // A book's own methods on every clip, and its own version of a player method, reach level 0.
             extendClips(a, "bookMethod", "bookMethod on ");
             a.push({"page 1", 1, "_root"}).getVariable().push("bookMethod").callMethod().pop();
             extendClips(a, "gotoAndStop", "the book's gotoAndStop on ");
             a.push({7, 1, "_root"}).getVariable().push("gotoAndStop").callMethod().pop();
             traceWith(a, "own gotoAndStop ", [](Actions& e) {
                 e.push({"gotoAndStop", 1, "_root"}).getVariable().push("hasOwnProperty").callMethod();
             });
             traceWith(a, "proto ", [](Actions& e) {
                 e.push("_root").getVariable().push("__proto__").getMember();
                 e.push("MovieClip").getVariable().push("prototype").getMember().equals2();
             });
             traceWith(a, "play ",
                       [](Actions& e) { e.push("_root").getVariable().push("play").getMember(); });
         }},
        {"case",
         [](Actions& a, int) {
             a.push("_root").getVariable().push({"Foo", "upper"}).setMember();
             traceVariable(a, "_root.foo");
             traceVariable(a, "FOO");
             traceVariable(a, "Foo");
         }},
        {"global",
         [](Actions& a, int version) {
             a.push("_global").getVariable().push({"bookGlobal", "set by the book"}).setMember();
             traceVariable(a, "bookGlobal");
             forIn(a, version, "_global", [](Actions& e) {
                 e.push({"global ", Register{0}}).add2().trace();
             });
         },
         true},
        {"depths",
         [](Actions& a, int) {
             // Names and depths the player gives a book's clips are those of a fresh level 0.
             traceWith(a, "next depth ", [](Actions& e) {
                 e.push({0, "_root"}).getVariable().push("getNextHighestDepth").callMethod();
             });
             traceWith(a, "at depth 1 ", [](Actions& e) {
                 e.push({1, 1, "_root"}).getVariable().push("getInstanceAtDepth").callMethod();
                 e.push("_name").getMember();
             });
             traceWith(a, "made ", [](Actions& e) {
                 e.push({5, "made", 2, "_root"}).getVariable().push("createEmptyMovieClip").callMethod();
             });
         },
         true, true},
        {"this",
         [](Actions& a, int) {
             traceVariable(a, "this");
             traceWith(a, "typeof ", [](Actions& e) { e.push("this").getVariable().typeOf(); });
             traceWith(a, "this == _level0 ", [](Actions& e) {
                 e.push("this").getVariable().push("_level0").getVariable().equals2();
             });
             traceWith(a, "_root == _level0 ", [](Actions& e) {
                 e.push("_root").getVariable().push("_level0").getVariable().equals2();
             });
         }},
    };
    return table;
}

std::vector<std::uint8_t> movie(int version, const std::function<void(Actions&)>& script,
                                const std::string& command, const std::string& args,
                                bool placesAClip = false) {
    swf::SwfWriter writer(swf::Stage{400, 300, 24.0, static_cast<std::uint8_t>(version)});
    writer.setBackgroundColor(swf::Color::rgb(0xF4F6FA));
    if (placesAClip) {
        swf::EditText field;
        field.bounds = swf::Rect::pixels(10, 10, 200, 40);
        field.text = "placed";
        writer.placeObject(
            {.depth = 1, .characterId = writer.defineEditText(field), .matrix = {}, .name = {}});
    }
    Actions a;
    script(a);
    a.push("end").trace();
    a.fscommand(command, args);
    a.stop();
    writer.doAction(a);
    writer.showFrame();
    return writer.finish();
}

QStringList traceLines(const QStringList& lines) {
    QStringList traces;
    for (const QString& line : lines) {
        if (line.startsWith(kMain) || line.startsWith(kPopup)) {
            traces << line;
        }
    }
    return traces;
}

} // namespace

// The same movies through the viewer (the book, then one movie after the other through "LoadForm", each
// with FlashVars, then a pop-up with FlashVars) and in Ruffle alone: every line the movies trace is equal.
TEST(Traces, AMovieSeesWhatItSeesInRuffleAlone) {
    Shelf shelf;
    std::vector<AloneMovie> plan;
    struct Planned {
        int version;
        const Row* row;
    };
    std::vector<Planned> chain;
    for (int version : {5, 6, 8}) {
        for (const Row& row : rows()) {
            if (version >= 6 || !row.fromVersion6) {
                chain.push_back({version, &row});
            }
        }
    }
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const std::string name = "v" + std::to_string(chain[i].version) + "_" + chain[i].row->name + ".swf";
        const bool last = i + 1 == chain.size();
        const std::string next =
            last ? "" : "v" + std::to_string(chain[i + 1].version) + "_" + chain[i + 1].row->name + ".swf";
        const std::string args = last ? "PopUpForm@@@popup.swf@@@a=1&b=2@@@100@@@Child"
                                      : "LoadForm@@@" + next + "@@@row=" + std::to_string(i + 1);
        const int version = chain[i].version;
        const auto script = [&](Actions& a) {
            a.push("row " + std::to_string(i) + " " + name).trace();
            chain[i].row->script(a, version);
        };
        const std::vector<std::uint8_t> bytes =
            movie(version, script, "function", args, chain[i].row->placesAClip);
        const QString file =
            i == 0 ? shelf.app() + "/QORVViewer.swf" : shelf.app() + "/" + QString::fromStdString(name);
        if (i == 0) {
            shelf.writeBook(bytes, kPageVars);
        } else {
            Shelf::writeFile(
                file, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
        }
        plan.push_back({kMain, file, i == 0 ? QString() : QStringLiteral("row=%1").arg(i)});
    }
    const auto popupScript = [](Actions& a) {
        traceVariable(a, "_url");
        traceKeys(a, 6);
    };
    shelf.writeMovie("popup.swf", movie(6, popupScript, "ready", ""));
    plan.push_back({kPopup, shelf.app() + "/popup.swf", QStringLiteral("a=1&b=2")});

    ASSERT_TRUE(shelf.start(mainLine("function", "LoadForm@@@v5_keys.swf@@@row=1"), {"--trace"}))
        << shelf.log().toStdString();
    ASSERT_TRUE(shelf.waitLine(childLine("ready", ""), kStartMs)) << shelf.log().toStdString();
    const QStringList viewer = traceLines(shelf.lines());
    shelf.stop();

    QStringList alone = traceLines(ruffleAlone(plan));
    ASSERT_FALSE(alone.isEmpty());
    // Where the books' player differs from Ruffle alone, the books see their player's value.
    alone.replaceInStrings(QStringLiteral("key $version = LNX 32,0,0,0"),
                           QStringLiteral("key $version = WIN 32,0,0,465"));
    EXPECT_EQ(viewer.join('\n').toStdString(), alone.join('\n').toStdString());
}

// --trace prints every line as the movie traced it, and Ruffle's warnings, in order, a burst of 10,000 in
// one frame included; without it nothing is printed.
TEST(Traces, EveryLineArrivesUnchangedAndInOrder) {
    Shelf shelf;
    const auto script = [](Actions& a) {
        for (const char* text : {"한글 트레이스", "%2A", "%1", "", "two\nlines", "tab\there"}) {
            a.push(text).trace();
        }
        a.gotoLabel("%2A"); // a label the movie does not have: Ruffle warns
        // for (i = 0; i < 10000; ++i) trace("line " + i);
        a.push(0).storeRegister(1).pop();
        const swf::Label loop = a.newLabel();
        const swf::Label done = a.newLabel();
        a.bind(loop).push({Register{1}, 10000}).less2().not_().if_(done);
        a.push({"line ", Register{1}}).add2().trace();
        a.push(Register{1}).increment().storeRegister(1).pop().jump(loop);
        a.bind(done);
    };
    shelf.writeBook(movie(8, script, "ready", ""), kPageVars);

    QStringList expected;
    for (const char* text : {"한글 트레이스", "%2A", "%1", "", "two", "lines", "tab\there"}) {
        expected << kMain + QString::fromUtf8(text);
    }
    expected << kMain + QStringLiteral("WARN GoToLabel: Frame label '\"%2A\"' not found");
    for (int i = 0; i < 10000; ++i) {
        expected << kMain + QStringLiteral("line %1").arg(i);
    }
    expected << kMain + QStringLiteral("end");

    // The page's console, with the warning in it, reaches the log as the page wrote it, "%2A" included.
    qputenv("QORV_PLAYER_CONSOLE", "1");
    const bool started = shelf.start(mainLine("ready", ""), {"--trace"});
    qunsetenv("QORV_PLAYER_CONSOLE");
    ASSERT_TRUE(started) << shelf.log().toStdString();
    ASSERT_TRUE(shelf.waitLine(kMain + "end")) << shelf.log().toStdString();
    const QStringList lines = shelf.lines();
    EXPECT_EQ(traceLines(lines), expected);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        return line.startsWith("[RufflePlayer] page: ") && line.contains("Frame label '\"%2A\"' not found");
    })) << shelf.log().toStdString();
    shelf.stop();

    Shelf quiet;
    quiet.writeBook(movie(8, script, "ready", ""), kPageVars);
    ASSERT_TRUE(quiet.start(mainLine("ready", ""))) << quiet.log().toStdString();
    EXPECT_EQ(traceLines(quiet.lines()), QStringList());
    quiet.stop();
}
