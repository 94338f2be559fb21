// SPDX-License-Identifier: GPL-3.0-or-later
// A book's local shared objects (SharedObject.getLocal, data, flush) through the real viewer: what a movie
// keeps is there when the reader starts the book again, after a normal quit, after the viewer was killed
// right after a flush, from a pop-up, and wherever the book's stick is mounted; books never see each
// other's objects; a damaged file reads as an empty object; the size bound fails a flush.
#include "Desktop.h"
#include "player/storage/SharedObjects.h"
#include "tools/swf/SwfWriter.h"
#include "unit/fakes/EventLoopWait.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <optional>

using namespace desktop;

namespace {

const QString kTitle = QStringLiteral("Saved Progress");
const QByteArray kPageVars = "&title=Saved Progress&\r\n&width=400&\r\n&height=300&\r\n";
// What the movie reads back from an object it never wrote.
const QString kEmpty = "undefined|undefined|undefined|undefined|undefined|undefined|undefined|undefined|"
                       "undefined|undefined|undefined-undefined-undefined|undefined";

struct ObjectMovie {
    std::string objectName = "progress";
    std::optional<std::string> localPath{};
    std::string text = "한글 진도 %2A";
    bool flush = true;
    int bigDoublings = 0; // a string of 2^n characters more, kept as "big"
    bool readOnly = false;
    std::vector<std::pair<std::string, std::string>> after{}; // commands sent once it is done
};

// so = SharedObject.getLocal(name[, localPath]), its data in register 1.
void getLocal(swf::Actions& a, const std::string& name, const std::optional<std::string>& localPath) {
    a.push("so");
    if (localPath) {
        a.push({*localPath, name, 2});
    } else {
        a.push({name, 1});
    }
    a.push("SharedObject").getVariable().push("getLocal").callMethod().setVariable();
    a.push("so").getVariable().push("data").getMember().storeRegister(1).pop();
}

// Sends "read" with every kept value, joined by "|".
void sendRead(swf::Actions& a) {
    const auto member = [](swf::Actions& x, const char* name) {
        x.push({swf::Register{1}, name}).getMember();
    };
    const std::vector<swf::Actions::Emit> values = {
        [&](swf::Actions& x) { member(x, "text"); },
        [&](swf::Actions& x) { member(x, "n"); },
        [&](swf::Actions& x) { member(x, "yes"); },
        [&](swf::Actions& x) {
            member(x, "nested");
            x.push("page").getMember();
            x.push("|").add2();
            member(x, "nested");
            x.push("inner").getMember().push("deep").getMember().add2();
        },
        [&](swf::Actions& x) {
            member(x, "list");
            x.push(0).getMember().push("|").add2();
            member(x, "list");
            x.push(2).getMember().add2().push("|").add2();
            member(x, "list");
            x.push("length").getMember().add2();
        },
        [&](swf::Actions& x) {
            member(x, "none");
            x.push("|").add2();
            member(x, "undef");
            x.add2();
        },
        [&](swf::Actions& x) {
            x.push(0);
            member(x, "when");
            x.push("getFullYear").callMethod().push("-").add2().push(0);
            member(x, "when");
            x.push("getMonth").callMethod().add2().push("-").add2().push(0);
            member(x, "when");
            x.push("getDate").callMethod().add2();
        },
        [&](swf::Actions& x) {
            member(x, "big");
            x.push("length").getMember();
        },
    };
    a.fscommand("read", [&](swf::Actions& x) {
        for (std::size_t i = 0; i < values.size(); ++i) {
            values[i](x);
            if (i > 0) {
                x.add2();
            }
            if (i + 1 < values.size()) {
                x.push("|").add2();
            }
        }
    });
}

void write(swf::Actions& a, const ObjectMovie& m) {
    const swf::Register data{1};
    a.push({data, "text", m.text}).setMember();
    a.push({data, "n", 3.5}).setMember();
    a.push({data, "yes", true}).setMember();
    // {page: 12, inner: {deep: "x"}}
    a.push({data, "nested", "page", 12, "inner", "deep", "x", 1})
        .initObject()
        .push(2)
        .initObject()
        .setMember();
    // [1, "b", "c"]: the elements go on the stack last first
    a.push({data, "list", "c", "b", 1, 3}).initArray().setMember();
    a.push({data, "none", swf::Null{}}).setMember();
    a.push({data, "undef", swf::Undefined{}}).setMember();
    // new Date(2012, 0, 2)
    a.push({data, "when", 2, 0, 2012, 3, "Date"}).newObject().setMember();
    if (m.bigDoublings > 0) {
        a.push({"s", "x"}).setVariable();
        for (int i = 0; i < m.bigDoublings; ++i) {
            a.push("s").push("s").getVariable().push("s").getVariable().add2().setVariable();
        }
        a.push({data, "big", "s"}).getVariable().setMember();
    }
}

std::vector<std::uint8_t> objectMovie(const ObjectMovie& m) {
    swf::SwfWriter movie(swf::Stage{400, 300, 30.0, 8});
    swf::Actions a;
    getLocal(a, m.objectName, m.localPath);
    sendRead(a);
    if (!m.readOnly) {
        write(a, m);
        if (m.flush) {
            a.fscommand("flushed", [](swf::Actions& x) {
                x.push(0).push("so").getVariable().push("flush").callMethod();
            });
        }
    }
    for (const auto& [command, args] : m.after) {
        a.fscommand(command, args);
    }
    a.fscommand("done", "");
    a.stop();
    movie.doAction(a);
    movie.showFrame();
    return movie.finish();
}

// Starts the viewer afresh (arguments, if any) and waits until its movie is done.
bool startFresh(Shelf& shelf, const QStringList& arguments = {},
                const QString& until = mainLine("done", "")) {
    shelf.forgetLog();
    return shelf.start(until, arguments);
}

// What the main movie read from its object in this run.
QString readLine(Shelf& shelf) {
    const QString prefix = mainLine("read", "");
    const QString line = shelf.waitLineStartingWith(prefix);
    return line.isEmpty() ? QStringLiteral("<no read>") : line.mid(prefix.size());
}

// The values objectMovie writes, as it reads them back.
QString written(const QString& text) {
    return text + "|3.5|true|12|x|1|c|3|null|undefined|2012-0-2|undefined";
}

// Quits as a reader does: the window's close button, then Yes to the question.
void quit(Shelf& shelf) {
    run("wmctrl", {"-i", "-c", shelf.window(kTitle)});
    ASSERT_TRUE(Shelf::answer(shelf.activeWindow("QORVViewer"))) << "no quit question";
    ASSERT_TRUE(shelf.finished(kStepMs)) << "the viewer did not quit";
}

bool skipWithoutWindowManager() {
    return !windowManagerRuns();
}

} // namespace

TEST(SharedObjectsE2E, FlushedAndUnflushedValuesOutliveAQuit) {
    if (skipWithoutWindowManager()) {
        GTEST_SKIP() << "no window manager on the display";
    }
    for (const bool flush : {true, false}) {
        SCOPED_TRACE(flush ? "flushed" : "only written: saved when the movie unloads");
        Shelf shelf;
        shelf.writeBook(objectMovie({.flush = flush}), kPageVars);
        ASSERT_TRUE(startFresh(shelf));
        EXPECT_EQ(readLine(shelf), kEmpty);
        if (flush) {
            EXPECT_TRUE(shelf.lines().contains(mainLine("flushed", "true"))) << shelf.log().toStdString();
        }
        quit(shelf);

        ASSERT_TRUE(startFresh(shelf));
        EXPECT_EQ(readLine(shelf), written("한글 진도 %2A"));
        shelf.stop();
    }
}

TEST(SharedObjectsE2E, AFlushSurvivesTheViewerBeingKilledRightAfter) {
    Shelf shelf;
    shelf.writeBook(objectMovie({}), kPageVars);
    ASSERT_TRUE(startFresh(shelf, {}, mainLine("flushed", "true")));
    QThread::msleep(100);
    shelf.stop(); // SIGKILL
    ASSERT_TRUE(startFresh(shelf));
    EXPECT_EQ(readLine(shelf), written("한글 진도 %2A"));
    shelf.stop();
}

TEST(SharedObjectsE2E, BooksKeepTheirOwnObjectsAndABookKeepsItsOwnWhereverItIsMounted) {
    Shelf shelf;
    // Book A beside the executable; book B of the same name and object name in another folder.
    shelf.writeBook(objectMovie({.text = "A"}), kPageVars);
    const QString other = shelf.root() + "/other/QORVViewer.swf";
    const std::vector<std::uint8_t> movieB = objectMovie({.text = "B"});
    Shelf::writeFile(other,
                     QByteArray(reinterpret_cast<const char*>(movieB.data()), qsizetype(movieB.size())));
    ASSERT_TRUE(startFresh(shelf));
    shelf.stop();
    ASSERT_TRUE(startFresh(shelf, {"-p", other}));
    EXPECT_EQ(readLine(shelf), kEmpty) << "book B saw book A's object";
    shelf.stop();

    // Book A copied whole to two mount points: started from the second, it finds what the first kept.
    const QByteArray movieA = Shelf::readFile(shelf.app() + "/QORVViewer.swf");
    for (const char* mount : {"/media/reader/STICK", "/mnt/stick"}) {
        Shelf::writeFile(shelf.root() + mount + "/Book.swf", movieA);
    }
    ASSERT_TRUE(startFresh(shelf, {"-p", shelf.root() + "/media/reader/STICK/Book.swf"}));
    shelf.stop();
    ASSERT_TRUE(startFresh(shelf, {"-p", shelf.root() + "/mnt/stick/Book.swf"}));
    EXPECT_EQ(readLine(shelf), written("A"));
    shelf.stop();
}

// Objects a movie wrote and did not flush are saved when it unloads: its pop-up closes, or another movie
// takes its place in the window. An object under localPath "/" is the whole book's.
TEST(SharedObjectsE2E, AnUnloadedMovieLeavesItsObjectsToTheNextOne) {
    if (skipWithoutWindowManager()) {
        GTEST_SKIP() << "no window manager on the display";
    }
    {
        SCOPED_TRACE("a pop-up closes");
        Shelf shelf;
        // The pop-up keeps an object for the whole book, tells the page to go to, and closes itself.
        shelf.writeMovie("popup.swf", objectMovie({.objectName = "shared",
                                                   .localPath = "/",
                                                   .text = "팝업에서",
                                                   .flush = false,
                                                   .after = {{"QORV", "function_current_page@@@5"},
                                                             {"QORV", "function_close"}}}));
        // The main movie reads that object when the closing pop-up sends it to the page.
        swf::SwfWriter main(swf::Stage{400, 300, 30.0, 8});
        swf::Actions frame;
        swf::Function2 goPage;
        goPage.params = {"page", "other"};
        swf::Actions body;
        getLocal(body, "shared", "/");
        sendRead(body);
        body.push(true).return_();
        frame.addCallback("goPageLink_QORV", [&](swf::Actions& a) { a.defineFunction2(goPage, body); });
        frame.fscommand("function", "PopUpForm@@@popup.swf@@@1@@@0@@@Quiz");
        frame.fscommand("done", "");
        frame.stop();
        main.doAction(frame);
        main.showFrame();
        shelf.writeBook(main.finish(), kPageVars);

        ASSERT_TRUE(startFresh(shelf));
        EXPECT_EQ(readLine(shelf), written("팝업에서"));
        shelf.stop();
    }
    {
        SCOPED_TRACE("another movie is loaded into the window");
        Shelf shelf;
        shelf.writeBook(objectMovie({.objectName = "shared",
                                     .localPath = "/",
                                     .text = "첫 영화",
                                     .flush = false,
                                     .after = {{"function", "LoadForm@@@next.swf@@@1"}}}),
                        kPageVars);
        shelf.writeMovie("next.swf",
                         objectMovie({.objectName = "shared", .localPath = "/", .readOnly = true}));
        ASSERT_TRUE(startFresh(shelf));
        const QString prefix = mainLine("read", "");
        ASSERT_TRUE(testwait::waitFor([&] { return shelf.lines().filter(prefix).size() == 2; }, kStepMs));
        EXPECT_EQ(shelf.lines().filter(prefix).value(1).mid(prefix.size()), written("첫 영화"));
        shelf.stop();
    }
}

TEST(SharedObjectsE2E, ADamagedFileGivesAnEmptyObjectAndIsSetAside) {
    const QByteArray whole = [] {
        Shelf shelf;
        shelf.writeBook(objectMovie({}), kPageVars);
        if (!startFresh(shelf, {}, mainLine("flushed", "true"))) {
            return QByteArray();
        }
        shelf.stop();
        const QString folder = sharedobjects::bookFolder(shelf.root() + "/data/qorv/shared-objects",
                                                         shelf.app() + "/QORVViewer.swf");
        return Shelf::readFile(folder + "/QORVViewer.swf/progress.sol");
    }();
    ASSERT_GT(whole.size(), 40);
    QByteArray hugeLength = whole;
    hugeLength.replace(2, 4, QByteArray("\x7F\xFF\xFF\xFF", 4));
    const std::pair<const char*, QByteArray> cases[] = {
        {"truncated", whole.left(whole.size() / 2)},
        {"zero bytes", QByteArray()},
        {"wrong header", "PK\x03\x04" + whole.mid(4)},
        {"huge length field", hugeLength},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        Shelf shelf;
        shelf.writeBook(objectMovie({.readOnly = true}), kPageVars);
        const QString file = sharedobjects::bookFolder(shelf.root() + "/data/qorv/shared-objects",
                                                       shelf.app() + "/QORVViewer.swf") +
                             "/QORVViewer.swf/progress.sol";
        Shelf::writeFile(file, bytes);
        ASSERT_TRUE(startFresh(shelf));
        EXPECT_EQ(readLine(shelf), kEmpty);
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_EQ(Shelf::readFile(file + ".damaged"), bytes);
        shelf.stop();
    }
}

TEST(SharedObjectsE2E, AFlushPastTheBooksBoundFailsAndTheMovieGoesOn) {
    Shelf shelf;
    // 2^21 characters: two million, twice the bound.
    shelf.writeBook(objectMovie({.bigDoublings = 21}), kPageVars);
    ASSERT_TRUE(startFresh(shelf));
    EXPECT_TRUE(shelf.lines().contains(mainLine("flushed", "false"))) << shelf.log().toStdString();
    shelf.stop();
    // Nothing of it was written; the next start reads an empty object.
    ASSERT_TRUE(startFresh(shelf));
    EXPECT_EQ(readLine(shelf), kEmpty);
    shelf.stop();
}
