// SPDX-License-Identifier: GPL-3.0-or-later
// A hostile book against the player's page, through the real viewer: nothing a movie hands the page
// becomes script there.

#include "Desktop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace desktop;

namespace {

// flash.external.ExternalInterface.call(name, argument), its result left on the stack.
void externalCall(swf::Actions& a, const std::string& name, const std::string& argument) {
    a.push({argument, name, 2, "flash"}).getVariable();
    a.push("external").getMember().push("ExternalInterface").getMember();
    a.push("call").callMethod();
}

} // namespace

// Each name a movie may hand ExternalInterface.call, a script of its own or a name the page has: nothing
// runs in the page, the movie gets null (what the control returned when its host had no answer), the call
// is named in the log, and the book plays on.
TEST(HostilePageE2E, ExternalInterfaceCallsRunNothingInThePage) {
    const struct {
        std::string name;
        std::string argument;
    } calls[] = {
        {"(function(){ window.open('http://127.0.0.1:9/pwned0'); return 'ran'; })", "x"},
        {"eval", "window.open('http://127.0.0.1:9/pwned1'), 'ran'"},
        {"alert", "pwned2"},
        {"window.open", "http://127.0.0.1:9/pwned3"},
        {"qorv.missing", "pwned4"},
        {"setTimeout", "window.open('http://127.0.0.1:9/pwned5')"},
        {"Function('return 1')", "x"},
    };
    StepBook book;
    swf::Actions& a = book.firstFrame;
    for (std::size_t i = 0; i < std::size(calls); ++i) {
        a.fscommand("ei" + std::to_string(i), [&](swf::Actions& x) {
            externalCall(x, calls[i].name, calls[i].argument);
            x.toString();
        });
    }
    a.fscommand("after", "calls");
    book.steps = {{{"reading", ""}}};
    Shelf shelf;
    shelf.writeBook(stepMovie(book), "&title=Hostile Book&\r\n&width=400&\r\n&height=300&\r\n");

    ASSERT_TRUE(shelf.start(mainLine("reading", ""))) << shelf.log().toStdString();
    for (std::size_t i = 0; i < std::size(calls); ++i) {
        SCOPED_TRACE(calls[i].name);
        EXPECT_TRUE(shelf.waitLine(mainLine("ei" + QString::number(i), "null"))) << shelf.log().toStdString();
        EXPECT_TRUE(
            shelf.log().contains("[RufflePlayer] ExternalInterface.call not run (the host has no answer): " +
                                 QString::fromStdString(calls[i].name)));
    }
    EXPECT_TRUE(shelf.waitLine(mainLine("after", "calls")));
    // Nothing of the scripts reached the page's links or its problem display.
    for (const QString& line : shelf.log().split(QLatin1Char('\n'))) {
        if (line.contains("pwned") && !line.contains("ExternalInterface.call not run") &&
            !line.startsWith("[TPlayerForm::FlashPlayerFSCommand]")) {
            ADD_FAILURE() << "the page ran a movie's script: " << line.toStdString();
        }
    }
}
