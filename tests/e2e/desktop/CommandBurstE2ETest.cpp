// SPDX-License-Identifier: GPL-3.0-or-later
// A frame that sends several megabytes of fscommands: the page hands them to the host in parts of about a
// megabyte, and every command must reach the book's window whole, in order, its Korean text unchanged,
// wherever a part ends.
#include "Desktop.h"
#include "tools/swf/SwfWriter.h"

#include <gtest/gtest.h>

using namespace desktop;
using swf::Actions;
using swf::Register;

namespace {

constexpr int kCommands = 40;
constexpr int kDoublings = 13; // 2 characters doubled 13 times: 16,384 syllables, 48 KB of UTF-8

// Frame 1: s = "한글", doubled; then "big" with i + ":" + s + ":" + i for each i, then "done".
std::vector<std::uint8_t> burstMovie() {
    swf::SwfWriter writer(swf::Stage{400, 300, 24.0, 8});
    Actions a;
    a.push({"s", "한글"}).setVariable();
    a.push(0).storeRegister(1).pop();
    const swf::Label doubling = a.newLabel();
    const swf::Label doubled = a.newLabel();
    a.bind(doubling).push({Register{1}, kDoublings}).less2().not_().if_(doubled);
    a.push("s").push("s").getVariable().push("s").getVariable().add2().setVariable();
    a.push(Register{1}).increment().storeRegister(1).pop().jump(doubling);
    a.bind(doubled);
    a.push(0).storeRegister(1).pop();
    const swf::Label sending = a.newLabel();
    const swf::Label sent = a.newLabel();
    a.bind(sending).push({Register{1}, kCommands}).less2().not_().if_(sent);
    a.fscommand("big", [](Actions& e) {
        e.push({Register{1}, ":"})
            .add2()
            .push("s")
            .getVariable()
            .add2()
            .push(":")
            .add2()
            .push(Register{1})
            .add2();
    });
    a.push(Register{1}).increment().storeRegister(1).pop().jump(sending);
    a.bind(sent);
    a.fscommand("done", "");
    a.stop();
    writer.doAction(a);
    writer.showFrame();
    return writer.finish();
}

} // namespace

TEST(CommandBurstE2E, MegabytesInOneFrameArriveWholeAndInOrder) {
    Shelf shelf;
    shelf.writeBook(burstMovie(), "&title=Burst&\r\n&width=400&\r\n&height=300&\r\n");
    ASSERT_TRUE(shelf.launch());
    ASSERT_TRUE(shelf.waitLine(mainLine("done", ""), kStartMs)) << shelf.log().left(2000).toStdString();

    const QString text = QStringLiteral("한글").repeated(1 << kDoublings);
    const QString prefix = mainLine("big", "");
    QStringList got;
    for (const QString& line : shelf.lines()) {
        if (line.startsWith(prefix)) {
            got << line.mid(prefix.size());
        }
    }
    ASSERT_EQ(got.size(), kCommands) << shelf.log().left(2000).toStdString();
    for (int i = 0; i < kCommands; ++i) {
        const QString expected = QStringLiteral("%1:%2:%1").arg(i).arg(text);
        EXPECT_EQ(got[i].size(), expected.size()) << "command " << i;
        EXPECT_TRUE(got[i] == expected) << "command " << i << " begins " << got[i].left(20).toStdString();
    }
    shelf.stop();
}
