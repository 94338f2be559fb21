// SPDX-License-Identifier: GPL-3.0-or-later
#include "Desktop.h"
#include "unit/fakes/EventLoopWait.h"

#include <QTest>
#include <gtest/gtest.h>

// The player's context menu as books use it: a right-click shows the movie's own items first, then the
// player's items for a book in the reader's language; choosing the movie's item runs its onSelect in the
// movie; nothing hands the movie out or leaves the book's settings; a movie that hides the built-in items
// gets only its own; Escape closes the menu, and the movie takes keys and clicks again afterwards.
using namespace desktop;

namespace {

struct MenuItem {
    std::string caption;
    std::string command; // the onSelect handler sends fscommand("menu", command)
};

// var menu = new ContextMenu(); [menu.hideBuiltInItems();] menu.customItems.push(new ContextMenuItem(
// caption, function () { fscommand("menu", command); })) for each item; _root.menu = menu;
swf::Actions bookMenu(const std::vector<MenuItem>& items, bool hideBuiltInItems) {
    const std::string menu = "_root.__bookMenu";
    swf::Actions a;
    a.push(menu).push(0).push("ContextMenu").newObject().setVariable();
    if (hideBuiltInItems) {
        a.push(0).push(menu).getVariable().push("hideBuiltInItems").callMethod().pop();
    }
    for (const MenuItem& item : items) {
        swf::Actions onSelect;
        onSelect.fscommand("menu", item.command);
        a.defineFunction2(swf::Function2{}, onSelect);
        a.push(item.caption).push(2).push("ContextMenuItem").newObject();
        a.push(1).push(menu).getVariable().push("customItems").getMember().push("push").callMethod().pop();
    }
    a.push("_root").getVariable().push("menu").push(menu).getVariable().setMember();
    return a;
}

struct Case {
    const char* name;
    const char* lang;
    bool hideBuiltInItems;
    bool inPopup;
    const char* menu; // as the viewer logs it: "|" between items, "-" for a separator
};

const Case kCases[] = {
    {"English", "C", false, false,
     "목차로 가기|이 쪽 인쇄|-|Play|-|Rewind|Forward|Back|-|Quality: Low|Quality: Medium|Quality: High"},
    {"Korean", "ko_KR.UTF-8", false, false,
     "목차로 가기|이 쪽 인쇄|-|재생|-|되감기|앞으로|뒤로|-|품질: 낮음|품질: 중간|품질: 높음"},
    {"built-in items hidden", "C", true, false, "목차로 가기|이 쪽 인쇄"},
    {"in a pop-up", "ko_KR.UTF-8", false, true,
     "목차로 가기|이 쪽 인쇄|-|재생|-|되감기|앞으로|뒤로|-|품질: 낮음|품질: 중간|품질: 높음"},
};

const QColor kMenuBackground{0xFA, 0xFA, 0xFA};

void rightClick(const QString& window, QPoint at) {
    run("xdotool",
        {"mousemove", "--window", window, QString::number(at.x()), QString::number(at.y()), "click", "3"});
}

void leftClick(const QString& window, QPoint at) {
    run("xdotool",
        {"mousemove", "--window", window, QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

} // namespace

TEST(ContextMenuE2E, TheBooksItemsFirstThenThePlayersForABook) {
    if (!windowManagerRuns()) {
        GTEST_SKIP() << "no window manager on the display";
    }
    if (qEnvironmentVariable("QT_IM_MODULE") == "ibus") {
        run("ibus", {"engine", "xkb:us::eng"}); // the typed letters stay Latin
    }
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Shelf shelf;
        shelf.setLanguage(QString::fromLatin1(c.lang));
        // Two frames, so that the player's items for a movie that plays (play, rewind, forward, back) show.
        StepBook book;
        book.field = "note";
        book.firstFrame =
            bookMenu({{"목차로 가기", "contents"}, {"이 쪽 인쇄", "print"}}, c.hideBuiltInItems);
        book.steps = {{{"ready", ""}}, {{"clicked", ""}}};
        QString title = "Menu Book";
        QString (*line)(const QString&, const QString&) = mainLine;
        if (c.inPopup) {
            StepBook opener;
            opener.steps = {{{"function", "PopUpForm@@@popup.swf@@@@@@50@@@Menu Popup"}}};
            shelf.writeBook(stepMovie(opener), "&title=Opener&\r\n&width=500&\r\n&height=720&\r\n");
            shelf.writeMovie("popup.swf", stepMovie(book));
            title = "Menu Popup";
            line = childLine;
            ASSERT_TRUE(shelf.start(mainLine("function", "PopUpForm@@@popup.swf@@@@@@50@@@Menu Popup")))
                << shelf.log().toStdString();
            ASSERT_TRUE(shelf.waitLine(line("ready", ""), kStartMs)) << shelf.log().toStdString();
        } else {
            shelf.writeBook(stepMovie(book), "&title=Menu Book&\r\n&width=500&\r\n&height=720&\r\n");
            ASSERT_TRUE(shelf.start(line("ready", ""))) << shelf.log().toStdString();
        }
        const QString id = shelf.window(title);
        ASSERT_FALSE(id.isEmpty());
        ASSERT_TRUE(painted(id));
        // Under the field, on the movie's button, with room below for the menu.
        const QPoint below = onStage(id, book, {100, 80});
        const QString menuLine = "qorv.dialogs: menu " + QString::fromUtf8(c.menu);

        // The menu where the reader pressed, with the movie's items on top; the first runs its onSelect.
        const auto menuShown = [&] { return shows(id, below + QPoint(60, 2), kMenuBackground); };
        rightClick(id, below);
        ASSERT_TRUE(shelf.waitLine(menuLine)) << shelf.log().toStdString();
        ASSERT_TRUE(testwait::waitFor(menuShown, kStepMs)) << "no menu where the reader pressed";
        screenshot(QStringLiteral("menu-%1").arg(QString::fromLatin1(c.name).replace(' ', '-')));
        leftClick(id, below + QPoint(30, 20));
        EXPECT_TRUE(shelf.waitLine(line("menu", "contents")));
        EXPECT_TRUE(testwait::waitFor([&] { return !menuShown(); }, kStepMs))
            << "the menu stayed open after its item was chosen";

        // Shown again and closed with Escape: the movie's step does not move, nothing is chosen.
        shelf.forgetLog();
        rightClick(id, below);
        ASSERT_TRUE(shelf.waitLine(menuLine));
        ASSERT_TRUE(testwait::waitFor(menuShown, kStepMs));
        Shelf::key(id, "Escape");
        EXPECT_TRUE(testwait::waitFor([&] { return !menuShown(); }, kStepMs))
            << "Escape did not close the menu";

        // The movie takes typing and clicks as before.
        const QPoint field = onStage(id, book, QRectF(book.fieldRect()).center());
        leftClick(id, field);
        run("xdotool", {"key", "--delay", "60", "a", "b", "c"});
        EXPECT_TRUE(shelf.waitLine(line("field:note", "abc")));
        leftClick(id, below);
        EXPECT_TRUE(shelf.waitLine(line("clicked", "")));
        EXPECT_FALSE(shelf.log().contains(line("menu", "print"))) << shelf.log().toStdString();
    }
}
