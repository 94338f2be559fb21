// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/movies/MovieCommands.h"
#include "core/QorvError.h"
#include "unit/fakes/FakeFlashPlayer.h"
#include "unit/fakes/FakePlatform.h"
#include "unit/fakes/FakePopups.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Bundles a temporary folder, fake main player, environment, pop-up host and debug output, and
// builds the MovieCommands under test on them. `commands` is declared last so that the fakes it is
// given are constructed before it.
struct Rig {
    QTemporaryDir dir;
    FakeFlashPlayer main;
    FakeEnvironment env;
    FakePopupHost host;
    CapturingDebugOutput debug;
    MovieCommands commands{main, env, host, debug};

    // Puts the executable inside the temporary folder, so the application folder and the last
    // lookup candidate both resolve below it.
    Rig() { env.exePath = dir.path() + "/QORVViewer"; }
    // Creates an empty file, making any missing parent folders first, so that a lookup finds the
    // path exists.
    void touch(const QString& relative) {
        const QString path = dir.path() + "/" + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
    }
    // Returns the pop-up opened most recently. Callers must first make sure at least one pop-up
    // exists, because `back()` on an empty list is undefined.
    FakePopup& popup() { return *host.popups.back(); }
};

} // namespace

// Fields are split on "@@@". The table shows that a page is read only when a scale field follows
// it, and a scale only when a title follows it. Scale falls back to "100" when it is missing. The
// title keeps any later separators. Slashes in the movie become backslashes.
TEST(MovieCommands, PopUpFormFieldGrammar) {
    struct Case {
        QString rest, movie, page, scale, title;
    };
    const Case cases[] = {
        {"p.swf", "p.swf", "", "100", ""},
        {"p.swf@@@5", "p.swf", "", "100", ""},
        {"p.swf@@@5@@@50", "p.swf", "5", "100", ""},
        {"p.swf@@@5@@@50@@@Quiz", "p.swf", "5", "50", "Quiz"},
        {"p.swf@@@5@@@50@@@Quiz@@@more", "p.swf", "5", "50", "Quiz@@@more"},
        {"sub/p.swf@@@@@@@@@", "sub\\p.swf", "", "", ""},
        {"", "", "", "100", ""},
    };
    for (const Case& c : cases) {
        // `parsePopUpForm` is static, so the grammar is checked without a player or a pop-up.
        const auto f = MovieCommands::parsePopUpForm(c.rest);
        EXPECT_EQ(f.movie, c.movie) << c.rest.toStdString();
        EXPECT_EQ(f.page, c.page) << c.rest.toStdString();
        EXPECT_EQ(f.scale, c.scale) << c.rest.toStdString();
        EXPECT_EQ(f.title, c.title) << c.rest.toStdString();
    }
    // `LoadForm` takes only the movie and the page. A third field is dropped, and a page holding
    // "=" is kept as text.
    const auto load = MovieCommands::parseLoadForm("q.swf@@@3@@@ignored");
    EXPECT_EQ(load.movie, "q.swf");
    EXPECT_EQ(load.page, "3");
    EXPECT_EQ(MovieCommands::parseLoadForm("q.swf@@@a=1").page, "a=1");
}

// In the expectations, an entry that is exactly "*" is not compared. A "*" inside a string stands
// for the temporary folder followed by a slash.
TEST(MovieCommands, PopUpOpensTheMovieWithItsFields) {
    struct Case {
        QString args;
        QStringList popupLog;
        QStringList playerCalls;
    };
    // A scale of 100 maximizes the window, while 50 and 0 give a fixed geometry. With scale 0 and
    // a page holding "=", the page goes out as FlashVars before Movie and no first page is set. A
    // scale of "1x" or "-20" falls back to 100.
    const QList<Case> cases = {
        {"PopUpForm@@@p.swf",
         {"caption()", "scale(100)", "folder(*)", "maximized", "show"},
         {"Movie(*p.swf)", "SetVariable(_root.BOOKLOAD_FIRSTPAGE,)"}},
        // Half the screen height: 540 high player, width kept in proportion, plus the frame.
        {"PopUpForm@@@p.swf@@@5@@@50@@@Quiz",
         {"caption(Quiz)", "scale(50)", "folder(*)", "geometry(575,254,769,571)", "show"},
         {"Movie(*p.swf)", "SetVariable(_root.BOOKLOAD_FIRSTPAGE,5)"}},
        {"PopUpForm@@@p.swf@@@a=1&b=2@@@0@@@T",
         {"caption(T)", "scale(0)", "folder(*)", "geometry(440,158,1040,763)", "show"},
         {"FlashVars(a=1&b=2)", "Movie(*p.swf)"}},
        {"PopUpForm@@@p.swf@@@1@@@1x@@@T",
         {"caption(T)", "scale(100)", "folder(*)", "maximized", "show"},
         {"*", "*"}},
        {"PopUpForm@@@p.swf@@@1@@@-20@@@T",
         {"caption(T)", "scale(100)", "folder(*)", "maximized", "show"},
         {"*", "*"}},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh Rig, so the host starts with no pop-ups and earlier cases do not
        // count towards the open limit.
        Rig rig;
        rig.touch("p.swf");
        rig.commands.run(c.args);
        ASSERT_EQ(rig.host.popups.size(), 1u) << c.args.toStdString();
        const QStringList& log = rig.popup().log;
        ASSERT_EQ(log.size(), c.popupLog.size())
            << c.args.toStdString() << ": " << log.join(' ').toStdString();
        for (qsizetype i = 0; i < log.size(); ++i) {
            // The folder entry depends on the runtime temporary path, so it is skipped here and
            // checked on its own below.
            if (c.popupLog[i] != "folder(*)") {
                EXPECT_EQ(log[i], c.popupLog[i]) << c.args.toStdString();
            }
        }
        // Every case lists the folder call third, so index 2 is safe to read.
        EXPECT_EQ(log[2], "folder(" + rig.dir.path() + "/)");
        const QStringList& calls = rig.popup().flash.calls;
        ASSERT_EQ(calls.size(), c.playerCalls.size()) << c.args.toStdString();
        for (qsizetype i = 0; i < calls.size(); ++i) {
            const QString expected = QString(c.playerCalls[i]).replace("*", rig.dir.path() + "/");
            if (c.playerCalls[i] != "*") {
                EXPECT_EQ(calls[i], expected) << c.args.toStdString();
            }
        }
        // Running a pop-up also makes the movie's folder the environment's current folder.
        EXPECT_EQ(rig.env.current, rig.dir.path());
    }
}

// A scale beyond the int range throws QorvError. The pop-up has already been created by then, so
// it is discarded and no movie is loaded into it.
TEST(MovieCommands, AScaleTooLargeDiscardsThePopUpAndFails) {
    Rig rig;
    EXPECT_THROW(rig.commands.run("PopUpForm@@@p.swf@@@1@@@99999999999@@@T"), QorvError);
    ASSERT_EQ(rig.host.popups.size(), 1u);
    EXPECT_EQ(rig.popup().log.last(), "discard");
    EXPECT_TRUE(rig.popup().flash.calls.isEmpty());
}

TEST(MovieCommands, CandidatesAreTriedInOrder) {
    Rig rig;
    rig.main.variables["_root.__funcRoot.appPath"] = "file://" + rig.dir.path() + "/app/";
    rig.main.variables["_root.__funcRoot.appName"] = "Book";
    rig.env.args = QStringList{rig.dir.path() + "/books/story.swf"};
    // The skin movie recorded here becomes the third candidate: its path is made relative to the
    // executable folder and its ".swf" is dropped.
    rig.commands.MoveSkin("skin\\blue.swf");
    const QString d = rig.dir.path();
    const QStringList expected = {
        d + "/m.swf",
        d + "/app/Book_Page_img\\contents\\m.swf",
        d + "/skin\\blue_Page_img\\contents\\m.swf",
        d + "/books\\m.swf",
        d + "/books\\story_Page_img\\contents\\m.swf",
        d + "/QORVViewer_Page_img\\contents\\m.swf",
    };
    // Building the list reads exactly these two variables from the main player, in this order.
    EXPECT_EQ(rig.commands.popUpCandidates("m.swf"), expected);
    EXPECT_EQ(rig.main.calls, QStringList({"GetVariable(_root.__funcRoot.appPath)",
                                           "GetVariable(_root.__funcRoot.appName)"}));

    // Each candidate wins when it is the first that exists; with none, the last is used.
    const QStringList files = {"app/Book_Page_img/contents/m.swf", "skin/blue_Page_img/contents/m.swf",
                               "books/m.swf", "books/story_Page_img/contents/m.swf"};
    // Files are created from last to first, so each new file sits earlier in the order than the
    // ones already present and must be the one chosen. The first candidate is never created.
    for (qsizetype i = files.size() - 1; i >= 0; --i) {
        rig.touch(files[i]);
        rig.main.calls.clear();
        rig.commands.run("PopUpForm@@@m.swf");
        EXPECT_EQ(rig.popup().flash.calls.first(), "Movie(" + d + "/" + files[i] + ")");
        // Marking it closed keeps the open count below maxOpenPopups over the loop.
        rig.popup().closed = true; // no more than a few pop-ups are open at a time
    }
    // With no candidate on disk, the last one is used, and the Movie call shows its backslashes as
    // slashes.
    rig.commands.run("PopUpForm@@@nowhere.swf");
    EXPECT_EQ(rig.popup().flash.calls.first(), "Movie(" + d + "/QORVViewer_Page_img/contents/nowhere.swf)");
}

// LoadForm acts on the main player only: it stops the player, loads the movie, then sets the first
// page, in that order.
TEST(MovieCommands, LoadFormReplacesTheMainMovie) {
    Rig rig;
    rig.touch("q.swf");
    rig.commands.run("LoadForm@@@q.swf@@@3");
    EXPECT_EQ(rig.main.calls, QStringList({"Stop()", "Movie(" + rig.dir.path() + "/q.swf)",
                                           "SetVariable(_root.BOOKLOAD_FIRSTPAGE,3)"}));
    EXPECT_EQ(rig.env.current, rig.dir.path());
    EXPECT_TRUE(rig.host.popups.empty());
}

TEST(MovieCommands, OtherSubCommandsAndCapture) {
    Rig rig;
    // Sub-command names are matched case-sensitively. A missing movie field, an empty argument or
    // an unknown name opens nothing and calls nothing on the main player.
    for (const QString args : {"popupform@@@p.swf", "PopUpForm", "", "@@@", "Unknown@@@x"}) {
        rig.commands.run(args);
    }
    EXPECT_TRUE(rig.host.popups.empty());
    EXPECT_TRUE(rig.main.calls.isEmpty());
    rig.commands.run("CaptureForm@@@");
    EXPECT_EQ(rig.host.captures, 1);
}

TEST(MovieCommands, GeometryNeverOverflows) {
    const FrameMetrics frame{4, 4, 23};
    // A zero source height must not yield a negative width.
    const QRect zeroHeight = MovieCommands::popupGeometry({100, 0}, 50, {1920, 1080}, frame);
    EXPECT_GE(zeroHeight.width(), 0);
    // A scale of INT_MAX must saturate the height at the int maximum rather than wrap around.
    const QRect huge = MovieCommands::popupGeometry({1024, 700}, 2147483647, {1920, 1080}, frame);
    EXPECT_EQ(huge.height(), std::numeric_limits<int>::max());
}

// A movie that opens pop-ups in a loop gets maxOpenPopups of them and one debug line for the refusals;
// once the reader closes one, the next "PopUpForm" opens again, and a new run of refusals is said again.
TEST(MovieCommands, OpenPopupsAreCapped) {
    Rig rig;
    rig.touch("p.swf");
    const QString refused = QStringLiteral("PopUpForm refused: %1 pop-up windows are open already")
                                .arg(MovieCommands::maxOpenPopups);
    // 1000 runs, far more than the cap, so that most of them are refused.
    for (int i = 0; i < 1000; ++i) {
        rig.commands.run("PopUpForm@@@p.swf");
    }
    ASSERT_EQ(rig.host.popups.size(), size_t(MovieCommands::maxOpenPopups));
    // A whole run of refusals produces just one debug line.
    EXPECT_EQ(rig.debug.lines.count(refused), 1);
    for (const auto& popup : rig.host.popups) {
        EXPECT_EQ(popup->log.last(), "show");
    }

    // Closing one pop-up frees a slot. The first of the next two runs opens a pop-up; the second
    // is refused and starts a new run, so the refusal line appears a second time.
    rig.host.popups.front()->closed = true;
    rig.commands.run("PopUpForm@@@p.swf");
    rig.commands.run("PopUpForm@@@p.swf");
    EXPECT_EQ(rig.host.popups.size(), size_t(MovieCommands::maxOpenPopups + 1));
    EXPECT_EQ(rig.debug.lines.count(refused), 2);
    // LoadForm and CaptureForm are no pop-ups and stay allowed.
    rig.commands.run("CaptureForm@@@");
    EXPECT_EQ(rig.host.captures, 1);
}
