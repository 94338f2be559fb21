// SPDX-License-Identifier: GPL-3.0-or-later
// LocalConnection between the windows of a book: a main movie and its pop-up were two controls in one
// program, and a quiz pop-up reported its score to the page that opened it. Here every window is a player
// of its own, and the viewer carries the calls between them.
#include "Desktop.h"
#include "tools/swf/SwfWriter.h"
#include "unit/fakes/EventLoopWait.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace desktop;

namespace {

using swf::Actions;
using swf::Function2;
using swf::Register;

// A movie of version 8 whose frames each run their script and stop; a click on the stage runs click.
std::vector<std::uint8_t> clickMovie(const std::vector<Actions>& frames, const Actions& click) {
    swf::SwfWriter movie(swf::Stage{400, 300, 30.0, 8});
    movie.setBackgroundColor(swf::Color::rgb(0xF4F6FA));
    const std::uint16_t area =
        movie.defineShape({{swf::Rect::pixels(0, 0, 400, 300), swf::Color::rgb(0xF4F6FA)}});
    swf::Button button;
    button.records.push_back({area, 1, swf::kButtonHit, {}});
    button.actions.push_back({swf::kOnRelease, click});
    movie.placeObject({.depth = 1, .characterId = movie.defineButton(button)});
    for (Actions frame : frames) {
        frame.stop();
        movie.doAction(frame);
        movie.showFrame();
    }
    return movie.finish();
}

// _root[variable] = new LocalConnection()
void newConnection(Actions& a, const std::string& variable) {
    a.push({"_root." + variable, 0, "LocalConnection"}).newObject().setVariable();
}

// fscommand(command, String(<what value pushes>))
void report(Actions& a, const std::string& command, const Actions::Emit& value) {
    a.fscommand(command, [&](Actions& e) {
        value(e);
        e.toString();
    });
}

// _root[variable].onStatus = function (info) { fscommand(command, info.level); }
void reportStatus(Actions& a, const std::string& variable, const std::string& command) {
    const Function2 f{.name = "", .params = {"info"}};
    Actions body;
    report(body, command, [&](Actions& e) { e.push({Register{f.paramRegister(0)}, "level"}).getMember(); });
    a.push("_root." + variable).getVariable().push("onStatus").defineFunction2(f, body).setMember();
}

// fscommand(command, String(_root[variable].connect(name)))
void reportConnect(Actions& a, const std::string& variable, const std::string& name,
                   const std::string& command) {
    report(a, command, [&](Actions& e) {
        e.push({name, 1, "_root." + variable}).getVariable().push("connect").callMethod();
    });
}

// _root[variable][method] = function (s, n, list, object) {
//     fscommand(command, s + "|" + n + "|" + list.join(",") + "|" + object[field1] + object[field2]); then }
void receiver(Actions& a, const std::string& variable, const std::string& method, const std::string& command,
              const std::vector<std::string>& fields, const Actions& then = {}) {
    const Function2 f{.name = "", .params = {"s", "n", "list", "object"}};
    const auto arg = [&f](int i) { return Register{f.paramRegister(static_cast<std::size_t>(i))}; };
    Actions body;
    body.fscommand(command, [&](Actions& e) {
        e.push(arg(0)).push("|").add2().push(arg(1)).add2().push("|").add2();
        e.push({",", 1, arg(2), "join"}).callMethod().add2().push("|").add2();
        for (const std::string& field : fields) {
            e.push({arg(3), field}).getMember().add2();
        }
    });
    body.append(then);
    a.push("_root." + variable).getVariable().push(method).defineFunction2(f, body).setMember();
}

// _root[variable].send(name, method, text, number, [1, "둘", true], {word: "낱말", count: 3})
void sendAll(Actions& a, const std::string& variable, const std::string& name, const std::string& method,
             const std::string& text, int number) {
    a.push({"word", "낱말", "count", 3, 2}).initObject();
    a.push({true, "둘", 1, 3}).initArray();
    a.push({number, text, method, name, 6, "_root." + variable})
        .getVariable()
        .push("send")
        .callMethod()
        .pop();
}

} // namespace

// A pop-up and the main movie call each other (a Korean string, a number, an array and an object, each way)
// and hear "status"; a send to a name nobody connected hears "error", a name the other window has cannot be
// connected, and once the pop-up has closed its name is free and a send to it hears "error". Every
// window's LocalConnection is of version 8 and its names with and without the underscore.
TEST(LocalConnectionE2E, APopUpAndItsMainMovieCallEachOther) {
    Actions mainFirst;
    newConnection(mainFirst, "back");
    reportStatus(mainFirst, "back", "mainStatus");
    newConnection(mainFirst, "main");
    Actions answer;
    sendAll(answer, "back", "quiz", "fromMain", "페이지 일곱", 7);
    receiver(mainFirst, "main", "fromPopup", "got", {"word", "count"}, answer);
    reportConnect(mainFirst, "main", "_Main", "mainConnect");
    mainFirst.fscommand("function", "PopUpForm@@@popup.swf@@@@@@50@@@Quiz");
    Actions mainSecond;
    newConnection(mainSecond, "gone");
    reportStatus(mainSecond, "gone", "goneStatus");
    mainSecond.push({"x", "fromMain", "Quiz", 3, "_root.gone"}).getVariable().push("send").callMethod().pop();
    newConnection(mainSecond, "again");
    reportConnect(mainSecond, "again", "quiz", "quizFree");
    Actions next;
    next.nextFrame();

    Actions popup;
    newConnection(popup, "lc");
    receiver(popup, "lc", "fromMain", "popupGot", {"word", "count"});
    reportConnect(popup, "lc", "QUIZ", "popupConnect");
    newConnection(popup, "taker");
    reportConnect(popup, "taker", "_main", "taken");
    newConnection(popup, "out");
    reportStatus(popup, "out", "popupStatus");
    sendAll(popup, "out", "_main", "fromPopup", "점수 한글", 42);
    newConnection(popup, "lost");
    reportStatus(popup, "lost", "unknownStatus");
    popup.push({"x", "nobody", 2, "_root.lost"}).getVariable().push("send").callMethod().pop();
    Actions closeItself;
    closeItself.fscommand("function", "function_close");

    Shelf shelf;
    shelf.writeBook(clickMovie({mainFirst, mainSecond}, next),
                    "&title=Quiz Book&\r\n&width=400&\r\n&height=300&\r\n");
    shelf.writeMovie("popup.swf", clickMovie({popup}, closeItself));
    ASSERT_TRUE(shelf.start(mainLine("mainConnect", "true"))) << shelf.log().toStdString();
    for (const auto& [command, args] : std::vector<std::pair<QString, QString>>{
             {"popupConnect", "true"},
             {"taken", "false"},
             {"unknownStatus", "error"},
             {"popupStatus", "status"},
             {"popupGot", "페이지 일곱|7|1,둘,true|낱말3"},
         }) {
        EXPECT_TRUE(shelf.waitLine(childLine(command, args), kStartMs)) << shelf.log().toStdString();
    }
    EXPECT_TRUE(shelf.waitLine(mainLine("got", "점수 한글|42|1,둘,true|낱말3"))) << shelf.log().toStdString();
    EXPECT_TRUE(shelf.waitLine(mainLine("mainStatus", "status"))) << shelf.log().toStdString();

    Shelf::click(shelf.window("Quiz"));
    ASSERT_TRUE(testwait::waitFor([&] { return shelf.shownWindow("Quiz").isEmpty(); }, kStepMs));
    Shelf::click(shelf.window("Quiz Book"));
    EXPECT_TRUE(shelf.waitLine(mainLine("goneStatus", "error"))) << shelf.log().toStdString();
    EXPECT_TRUE(shelf.waitLine(mainLine("quizFree", "true"))) << shelf.log().toStdString();
    shelf.stop();
}

// A pop-up that floods the main movie with 3,000 sends in one frame: every send hears its status, the main
// movie gets exactly those that said "status", what did not fit is refused with one debug line, and the
// pop-up closes and the main movie plays on.
TEST(LocalConnectionE2E, AFloodOfSendsIsBounded) {
    constexpr int kSends = 3000;
    Actions mainFirst;
    mainFirst.push({"_root.n", 0}).setVariable();
    newConnection(mainFirst, "main");
    Actions hit;
    hit.push({"_root.n", "_root.n"}).getVariable().increment().setVariable();
    mainFirst.push("_root.main").getVariable().push("hit").defineFunction2(Function2{}, hit).setMember();
    reportConnect(mainFirst, "main", "_main", "mainConnect");
    mainFirst.fscommand("function", "PopUpForm@@@popup.swf@@@@@@50@@@Flood");
    Actions mainSecond;
    report(mainSecond, "received", [](Actions& e) { e.push("_root.n").getVariable(); });
    Actions next;
    next.nextFrame();

    // onStatus: ++_root.st; if (info.level == "status") ++_root.ok; if (_root.st == kSends) report _root.ok
    Actions popup;
    popup.push({"_root.st", 0}).setVariable().push({"_root.ok", 0}).setVariable();
    newConnection(popup, "out");
    const Function2 onStatus{.name = "", .params = {"info"}};
    Actions counted;
    const swf::Label notOk = counted.newLabel();
    const swf::Label notAll = counted.newLabel();
    counted.push({"_root.st", "_root.st"}).getVariable().increment().setVariable();
    counted.push({Register{onStatus.paramRegister(0)}, "level"}).getMember().push("status").strictEquals();
    counted.not_().if_(notOk);
    counted.push({"_root.ok", "_root.ok"}).getVariable().increment().setVariable();
    counted.bind(notOk);
    counted.push("_root.st").getVariable().push(kSends).equals2().not_().if_(notAll);
    report(counted, "statuses", [](Actions& e) { e.push("_root.ok").getVariable(); });
    counted.fscommand("function", "function_close");
    counted.bind(notAll);
    popup.push("_root.out").getVariable().push("onStatus").defineFunction2(onStatus, counted).setMember();
    // for (i = 0; i < kSends; ++i) out.send("_main", "hit", i);
    const swf::Label loop = popup.newLabel();
    const swf::Label done = popup.newLabel();
    popup.push(0).storeRegister(0).pop();
    popup.bind(loop).push({Register{0}, kSends}).less2().not_().if_(done);
    popup.push({Register{0}, "hit", "_main", 3, "_root.out"}).getVariable().push("send").callMethod().pop();
    popup.push(Register{0}).increment().storeRegister(0).pop().jump(loop);
    popup.bind(done);
    popup.fscommand("sent", "");

    Shelf shelf;
    shelf.writeBook(clickMovie({mainFirst, mainSecond}, next),
                    "&title=Flood Book&\r\n&width=400&\r\n&height=300&\r\n");
    shelf.writeMovie("popup.swf", clickMovie({popup}, Actions{}));
    ASSERT_TRUE(shelf.start(mainLine("mainConnect", "true"))) << shelf.log().toStdString();
    const QString statuses = shelf.waitLineStartingWith(childLine("statuses", ""), kStartMs);
    ASSERT_FALSE(statuses.isEmpty()) << shelf.log().toStdString();
    const int delivered = statuses.section(' ', -1).toInt();
    EXPECT_GT(delivered, 0) << statuses.toStdString();
    EXPECT_EQ(
        shelf.log().contains("[RufflePlayer] LocalConnection send to _main refused: 1000 messages wait"),
        delivered < kSends)
        << shelf.log().toStdString();
    EXPECT_LE(shelf.log().count("LocalConnection send to"), 1);
    ASSERT_TRUE(testwait::waitFor([&] { return shelf.shownWindow("Flood").isEmpty(); }, kStepMs));
    Shelf::click(shelf.window("Flood Book"));
    EXPECT_TRUE(shelf.waitLine(mainLine("received", QString::number(delivered))))
        << shelf.log().toStdString();
    ASSERT_FALSE(shelf.finished(0));
    shelf.stop();
}
