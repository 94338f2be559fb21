// SPDX-License-Identifier: GPL-3.0-or-later
// The players of pop-up windows. A book whose movie opens pop-ups gets a player prepared for the next one
// once its movie runs, and a closed pop-up's player serves the next pop-up. Such a player must show the
// next movie as a new one would: nothing of the movie it played before, its own address, its own window.
#include "Desktop.h"
#include "unit/fakes/EventLoopWait.h"

#include <cstdio>
#include <gtest/gtest.h>

using namespace desktop;

namespace {

const QString kPrepared = QStringLiteral("preparing a player for the next pop-up");
const QString kTaken = QStringLiteral("the pop-up takes the prepared player");
const QString kGivenBack = QStringLiteral("the closed pop-up's player waits for the next pop-up");

int linesWith(Shelf& shelf, const QString& text) {
    int n = 0;
    for (const QString& line : shelf.lines()) {
        n += line.contains(text) ? 1 : 0;
    }
    return n;
}

bool waitCount(Shelf& shelf, const QString& text, int count, int ms = kStepMs) {
    return testwait::waitFor([&] { return linesWith(shelf, text) >= count; }, ms);
}

} // namespace

TEST(PopUpPlayersE2E, TheNextPopUpPlaysInAPreparedPlayerThatKeepsNothingOfTheLast) {
    if (!windowManagerRuns()) {
        GTEST_SKIP() << "no window manager on the display";
    }
    Shelf shelf;
    StepBook main;
    main.steps = {{{"ready", ""}},
                  {{"function", "PopUpForm@@@popA.swf@@@chapter=7@@@50@@@Pop A"}},
                  {{"function", "PopUpForm@@@popB.swf@@@@@@50@@@Pop B"}}};
    shelf.writeBook(stepMovie(main), "&title=Pop Book&\r\n&width=500&\r\n&height=400&\r\n");

    // The first pop-up, given FlashVars, leaves a variable on its level 0 and closes at a click.
    StepBook first;
    first.firstFrame.push({"leftover", "from A"}).setVariable();
    first.firstFrame.fscommand("popA", [](swf::Actions& a) { a.push("chapter").getVariable(); });
    first.steps = {{}, {{"function", "function_close"}}};
    shelf.writeMovie("popA.swf", stepMovie(first));
    // The second, given none, says whether it sees those variables, and its own address.
    StepBook second;
    second.firstFrame.fscommand("popB", [](swf::Actions& a) {
        a.push("leftover").getVariable().typeOf().push("|").stringAdd();
        a.push("chapter").getVariable().typeOf().stringAdd().push("|").stringAdd();
        a.push("_url").getVariable().stringAdd();
    });
    second.steps = {{{"popBReady", ""}}};
    shelf.writeMovie("popB.swf", stepMovie(second));

    qputenv("QT_LOGGING_RULES", "qorv.popups.debug=true");
    const bool started = shelf.start(mainLine("ready", ""));
    qunsetenv("QT_LOGGING_RULES");
    ASSERT_TRUE(started) << shelf.log().toStdString();
    ASSERT_TRUE(waitCount(shelf, kPrepared, 1)) << "no player prepared\n" << shelf.log().toStdString();
    const QString mainId = shelf.window("Pop Book");
    ASSERT_TRUE(testwait::waitFor([&] { return painted(mainId); }, kStepMs));

    Shelf::click(mainId);
    ASSERT_TRUE(shelf.waitLine(childLine("popA", "7"), kStartMs)) << shelf.log().toStdString();
    EXPECT_EQ(linesWith(shelf, kTaken), 1) << shelf.log().toStdString();
    const QString popA = shelf.window("Pop A");
    ASSERT_FALSE(popA.isEmpty());
    ASSERT_TRUE(testwait::waitFor([&] { return painted(popA); }, kStepMs)) << "pop-up A shows no movie";
    Shelf::click(popA);
    ASSERT_TRUE(waitCount(shelf, kGivenBack, 1)) << "pop-up A's player was not kept\n"
                                                 << shelf.log().toStdString();

    ASSERT_TRUE(testwait::waitFor([&] { return painted(mainId); }, kStepMs));
    Shelf::click(mainId);
    // From its first picture the window says that the book is loading, until the movie shows, with no
    // white in between (the page that played pop-up A went blank when A closed).
    QString popB;
    WindowPictures pictures(true);
    const bool shown = shelf.watchUntilMovie(pictures, "Pop B", childLine("popBReady", ""), popB);
    ASSERT_TRUE(shown) << "pictures: " << pictures.seen().join(' ').toStdString() << "\n"
                       << shelf.log().toStdString();
    EXPECT_FALSE(pictures.seen().contains(QStringLiteral("white")))
        << pictures.seen().join(' ').toStdString();
    std::printf("pictures of pop-up B from its first to the movie: %s\n",
                qPrintable(pictures.seen().join(' ')));
    const QString reply = shelf.waitLineStartingWith(childLine("popB", ""), kStartMs);
    ASSERT_FALSE(reply.isEmpty()) << shelf.log().toStdString();
    EXPECT_EQ(linesWith(shelf, kTaken), 2) << shelf.log().toStdString();
    EXPECT_TRUE(reply.endsWith("ARGS: undefined|undefined|file://" + shelf.app() + "/popB.swf"))
        << reply.toStdString();
    EXPECT_TRUE(testwait::waitFor([&] { return painted(popB); }, kStepMs)) << "pop-up B shows no movie";
    screenshot(QStringLiteral("popup-in-prepared-player"));

    // The waiting player never shows on the screen: the window manager manages the book's window and the
    // pop-up's, and no other of the viewer's.
    QStringList managed;
    for (const QString& line : run("wmctrl", {"-l", "-p"}).split('\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.simplified().split(' ');
        if (fields.size() >= 3 && fields[2] == QString::number(shelf.pid())) {
            managed << fields.mid(4).join(' ');
        }
    }
    managed.sort();
    EXPECT_EQ(managed, QStringList({"Pop B", "Pop Book"}));
    shelf.stop();
}
