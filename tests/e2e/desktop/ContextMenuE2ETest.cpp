// SPDX-License-Identifier: GPL-3.0-or-later
#include "Desktop.h"
#include "tools/swf/SwfWriter.h"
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
     "목차로 가기|이 쪽 인쇄|-|Zoom In|Zoom Out|Show All|-|Play|-|Rewind|Forward|Back|-|Quality: Low|"
     "Quality: Medium|Quality: High|-|Print..."},
    {"Korean", "ko_KR.UTF-8", false, false,
     "목차로 가기|이 쪽 인쇄|-|확대|축소|모두 표시|-|재생|-|되감기|앞으로|뒤로|-|품질: 낮음|품질: 중간|품질: "
     "높음|-|"
     "인쇄..."},
    {"built-in items hidden", "C", true, false, "목차로 가기|이 쪽 인쇄"},
    {"in a pop-up", "ko_KR.UTF-8", false, true,
     "목차로 가기|이 쪽 인쇄|-|확대|축소|모두 표시|-|재생|-|되감기|앞으로|뒤로|-|품질: 낮음|품질: 중간|품질: "
     "높음|-|"
     "인쇄..."},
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

// The top row of the menu in the column x of the window, -1 while none shows there. The engine puts the
// menu below the point pressed, or higher where the window has no room for it below.
int menuTop(const QString& window, int x) {
    const QImage shot = grab(window);
    for (int y = 0; y < shot.height(); ++y) {
        if (shot.pixelColor(x, y) == kMenuBackground) {
            return y;
        }
    }
    return -1;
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
            shelf.writeBook(stepMovie(opener), "&title=Opener&\r\n&width=500&\r\n&height=900&\r\n");
            shelf.writeMovie("popup.swf", stepMovie(book));
            title = "Menu Popup";
            line = childLine;
            ASSERT_TRUE(shelf.start(mainLine("function", "PopUpForm@@@popup.swf@@@@@@50@@@Menu Popup")))
                << shelf.log().toStdString();
            ASSERT_TRUE(shelf.waitLine(line("ready", ""), kStartMs)) << shelf.log().toStdString();
        } else {
            shelf.writeBook(stepMovie(book), "&title=Menu Book&\r\n&width=500&\r\n&height=900&\r\n");
            ASSERT_TRUE(shelf.start(line("ready", ""))) << shelf.log().toStdString();
        }
        const QString id = shelf.window(title);
        ASSERT_FALSE(id.isEmpty());
        ASSERT_TRUE(painted(id));
        // Under the field, on the movie's button, with room below for the menu.
        const QPoint below = onStage(id, book, {100, 80});
        const QString menuLine = "qorv.dialogs: menu " + QString::fromUtf8(c.menu);

        // The menu where the reader pressed, with the movie's items on top; the first runs its onSelect.
        int top = -1;
        const auto menuShown = [&] {
            top = menuTop(id, below.x() + 60);
            return top >= 0;
        };
        rightClick(id, below);
        ASSERT_TRUE(shelf.waitLine(menuLine)) << shelf.log().toStdString();
        ASSERT_TRUE(testwait::waitFor(menuShown, kStepMs)) << "no menu where the reader pressed";
        EXPECT_LE(top, below.y() + 2) << "the menu is not at the point pressed";
        screenshot(QStringLiteral("menu-%1").arg(QString::fromLatin1(c.name).replace(' ', '-')));
        leftClick(id, QPoint(below.x() + 30, top + 18));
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

namespace {

const QColor kGreen{0x20, 0xA0, 0x40};

// A white stage of 400 x 300 with a green button at (140, 100)-(180, 140) that sends "hit" with the
// mouse's stage coordinates and the stage's width; the first frame sets the movie's menu up (`menu`).
std::vector<std::uint8_t> zoomMovie(const swf::Actions& menu) {
    swf::SwfWriter movie(swf::Stage{400, 300, 30.0, 8});
    movie.setBackgroundColor(swf::Color::rgb(0xFFFFFF));
    const std::uint16_t square =
        movie.defineShape({{swf::Rect::pixels(0, 0, 40, 40), swf::Color::rgb(0x20A040)}});
    swf::Button button;
    button.records.push_back({square, 1, swf::kButtonAllStates, {}});
    swf::Actions hit;
    hit.fscommand("hit", [](swf::Actions& a) {
        a.push("_root").getVariable().push("_xmouse").getMember().push("|").add2();
        a.push("_root").getVariable().push("_ymouse").getMember().add2().push("|").add2();
        a.push("Stage").getVariable().push("width").getMember().add2();
    });
    button.actions.push_back({swf::kOnRelease, hit});
    movie.placeObject({.depth = 1,
                       .characterId = movie.defineButton(button),
                       .matrix = swf::Matrix::translate(swf::twips(140), swf::twips(100))});
    swf::Actions first = menu;
    first.fscommand("ready", "");
    first.stop();
    movie.doAction(first);
    movie.showFrame();
    return movie.finish();
}

// _root.menu = new ContextMenu(); _root.menu.builtInItems[name] = false for each name.
swf::Actions builtInItemsOff(const std::vector<std::string>& names) {
    swf::Actions a;
    a.push("_root").getVariable().push("menu").push({0, "ContextMenu"}).newObject().setMember();
    for (const std::string& name : names) {
        a.push("_root").getVariable().push("menu").getMember().push("builtInItems").getMember();
        a.push({name, false}).setMember();
    }
    return a;
}

QPoint scaled(QPoint from, QPoint to, int factor) {
    return from + (to - from) * factor;
}

} // namespace

// Zoom In at the point the reader right-clicked enlarges the stage twice around it, and the movie's button
// is clicked where it now shows, with the stage coordinates and size of the unzoomed movie; the wheel
// moves the enlarged stage; Show All brings the whole stage back. A movie that turns zoom and print off
// has neither in its menu.
TEST(ContextMenuE2E, ZoomInAtThePointAndShowAll) {
    if (!windowManagerRuns()) {
        GTEST_SKIP() << "no window manager on the display";
    }
    StepBook geometry; // 400 x 300, for onStage()
    Shelf shelf;
    shelf.writeBook(zoomMovie({}), "&title=Zoom Book&\r\n&width=800&\r\n&height=700&\r\n");
    ASSERT_TRUE(shelf.start(mainLine("ready", ""))) << shelf.log().toStdString();
    const QString id = shelf.window("Zoom Book");
    ASSERT_FALSE(id.isEmpty());
    const QPoint pressed = onStage(id, geometry, {100, 60});
    const QPoint button = onStage(id, geometry, {160, 120});
    const QPoint enlarged = scaled(pressed, button, 2);
    ASSERT_TRUE(testwait::waitFor([&] { return shows(id, button, kGreen); }, kStepMs));
    EXPECT_FALSE(shows(id, enlarged, kGreen));

    rightClick(id, pressed);
    ASSERT_FALSE(shelf.waitLineStartingWith("qorv.dialogs: menu Zoom In|Zoom Out|Show All|").isEmpty())
        << shelf.log().toStdString();
    ASSERT_TRUE(
        testwait::waitFor([&] { return shows(id, pressed + QPoint(60, 2), kMenuBackground); }, kStepMs));
    leftClick(id, pressed + QPoint(30, 18)); // Zoom In
    ASSERT_TRUE(testwait::waitFor([&] { return shows(id, enlarged, kGreen); }, kStepMs))
        << "the button is not where the enlarged stage puts it";
    EXPECT_FALSE(shows(id, button + QPoint(-30, -30), kGreen));
    screenshot(QStringLiteral("zoom-in"));

    leftClick(id, enlarged);
    const QString hit = shelf.waitLineStartingWith(mainLine("hit", ""));
    ASSERT_FALSE(hit.isEmpty()) << shelf.log().toStdString();
    const QStringList parts = hit.section("ARGS: ", 1).split('|');
    ASSERT_EQ(parts.size(), 3) << hit.toStdString();
    EXPECT_NEAR(parts[0].toDouble(), 160, 3) << hit.toStdString();
    EXPECT_NEAR(parts[1].toDouble(), 120, 3) << hit.toStdString();
    EXPECT_EQ(parts[2], "400");

    // The wheel moves the enlarged stage up; the movie gets no click from it.
    shelf.forgetLog();
    run("xdotool", {"mousemove", "--window", id, QString::number(enlarged.x()), QString::number(enlarged.y()),
                    "click", "--repeat", "2", "5"});
    EXPECT_TRUE(testwait::waitFor([&] { return !shows(id, enlarged, kGreen); }, kStepMs))
        << "the wheel did not move the enlarged stage";

    rightClick(id, pressed);
    ASSERT_FALSE(shelf.waitLineStartingWith("qorv.dialogs: menu Zoom In|Zoom Out|Show All|").isEmpty());
    ASSERT_TRUE(
        testwait::waitFor([&] { return shows(id, pressed + QPoint(60, 2), kMenuBackground); }, kStepMs));
    leftClick(id, pressed + QPoint(30, 78)); // Show All
    EXPECT_TRUE(
        testwait::waitFor([&] { return shows(id, button, kGreen) && !shows(id, enlarged, kGreen); }, kStepMs))
        << "Show All did not bring the whole stage back";
    leftClick(id, button);
    const QString again = shelf.waitLineStartingWith(mainLine("hit", ""));
    EXPECT_TRUE(again.contains("|400")) << shelf.log().toStdString();
    EXPECT_EQ(shelf.log().count(mainLine("hit", "")), 1) << shelf.log().toStdString();
    shelf.stop();

    // A pop-up zooms the same way.
    Shelf popUp;
    StepBook opener;
    opener.steps = {{{"function", "PopUpForm@@@zoom.swf@@@@@@50@@@Zoom Popup"}}};
    popUp.writeBook(stepMovie(opener), "&title=Opener&\r\n&width=500&\r\n&height=400&\r\n");
    popUp.writeMovie("zoom.swf", zoomMovie({}));
    ASSERT_TRUE(popUp.start(mainLine("function", "PopUpForm@@@zoom.swf@@@@@@50@@@Zoom Popup")));
    ASSERT_TRUE(popUp.waitLine(childLine("ready", ""), kStartMs)) << popUp.log().toStdString();
    const QString child = popUp.window("Zoom Popup");
    ASSERT_FALSE(child.isEmpty());
    const QPoint childPressed = onStage(child, geometry, {100, 60});
    const QPoint childButton = onStage(child, geometry, {160, 120});
    ASSERT_TRUE(testwait::waitFor([&] { return shows(child, childButton, kGreen); }, kStepMs));
    rightClick(child, childPressed);
    ASSERT_FALSE(popUp.waitLineStartingWith("qorv.dialogs: menu Zoom In|").isEmpty())
        << popUp.log().toStdString();
    int top = -1;
    ASSERT_TRUE(testwait::waitFor(
        [&] {
            top = menuTop(child, childPressed.x() + 60);
            return top >= 0;
        },
        kStepMs));
    leftClick(child, QPoint(childPressed.x() + 30, top + 18)); // Zoom In
    const QPoint childEnlarged = scaled(childPressed, childButton, 2);
    EXPECT_TRUE(testwait::waitFor([&] { return shows(child, childEnlarged, kGreen); }, kStepMs))
        << "the pop-up's stage was not enlarged";
    leftClick(child, childEnlarged);
    EXPECT_FALSE(popUp.waitLineStartingWith(childLine("hit", "")).isEmpty()) << popUp.log().toStdString();
    popUp.stop();

    Shelf hidden;
    hidden.writeBook(zoomMovie(builtInItemsOff({"zoom", "print"})),
                     "&title=Zoom Book&\r\n&width=800&\r\n&height=700&\r\n");
    ASSERT_TRUE(hidden.start(mainLine("ready", ""))) << hidden.log().toStdString();
    const QString second = hidden.window("Zoom Book");
    ASSERT_FALSE(second.isEmpty());
    rightClick(second, onStage(second, geometry, {100, 60}));
    const QString menu = hidden.waitLineStartingWith("qorv.dialogs: menu ");
    ASSERT_FALSE(menu.isEmpty()) << hidden.log().toStdString();
    EXPECT_FALSE(menu.contains("Zoom") || menu.contains("Show All") || menu.contains("Print"))
        << menu.toStdString();
}
