// SPDX-License-Identifier: GPL-3.0-or-later
// Thirty pop-ups opened and closed one after the other in the real viewer while both cores are kept busy:
// every pop-up's movie starts and sends its first command. The viewer logs the page's console and every
// file a page asks for, so a pop-up that stalls shows in the failure's log where it stopped.
#include "Desktop.h"
#include "tools/swf/SwfWriter.h"
#include "unit/fakes/EventLoopWait.h"

#include <QProcess>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace desktop;

namespace {

constexpr int kPopUps = 30;
const QByteArray kPageVars = "&title=Stress&\r\n&width=400&\r\n&height=300&\r\n";

// Opens the first pop-up; each time one closes (its page reaches goPageLink_QORV) it opens the next, and
// after the last it sends "allDone" with the count.
std::vector<std::uint8_t> mainMovie() {
    swf::SwfWriter movie(swf::Stage{400, 300, 24.0, 8});
    swf::Actions a;
    a.push({"opened", 1}).setVariable();
    swf::Actions closed;
    const swf::Label last = closed.newLabel();
    closed.push("opened").getVariable().push(kPopUps).less2().not_().if_(last);
    closed.push({"opened", "opened"}).getVariable().increment().setVariable();
    closed.fscommand("function", "PopUpForm@@@popup.swf");
    closed.push(swf::Undefined{}).return_();
    closed.bind(last);
    closed.fscommand("allDone", [](swf::Actions& e) { e.push("opened").getVariable(); });
    a.addCallback("goPageLink_QORV", [&](swf::Actions& e) {
        e.defineFunction("", {"page", "flag"}, closed);
    });
    a.fscommand("function", "PopUpForm@@@popup.swf");
    a.stop();
    movie.doAction(a);
    movie.showFrame();
    return movie.finish();
}

// Says it runs, sets its page and closes its window.
std::vector<std::uint8_t> popupMovie() {
    swf::SwfWriter movie(swf::Stage{300, 200, 24.0, 8});
    swf::Actions a;
    a.fscommand("ready", "");
    a.fscommand("function", "function_current_page@@@5");
    a.fscommand("function", "function_close");
    a.stop();
    movie.doAction(a);
    movie.showFrame();
    return movie.finish();
}

// Keeps every core busy until destroyed.
class Load {
public:
    Load() {
        for (int i = 0; i < QThread::idealThreadCount(); ++i) {
            auto& p = busy_.emplace_back(std::make_unique<QProcess>());
            p->start("sh", {"-c", "while :; do :; done"});
        }
    }
    ~Load() {
        for (auto& p : busy_) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
    Load(const Load&) = delete;
    Load& operator=(const Load&) = delete;

private:
    std::vector<std::unique_ptr<QProcess>> busy_;
};

// With the player kept ready the pop-ups after the first reuse one page; without it each makes a new one.
void thirtyPopUpsUnderLoad(bool sparePlayer) {
    Shelf shelf;
    shelf.writeBook(mainMovie(), kPageVars);
    shelf.writeMovie("popup.swf", popupMovie());
    const Load load;
    qputenv("QORV_PLAYER_CONSOLE", "1");
    if (!sparePlayer) {
        qputenv("QORV_SPARE_PLAYER", "off");
    }
    const bool started = shelf.start(mainLine("function", "PopUpForm@@@popup.swf"));
    qunsetenv("QORV_PLAYER_CONSOLE");
    qunsetenv("QORV_SPARE_PLAYER");
    ASSERT_TRUE(started) << shelf.log().toStdString();
    for (int n = 1; n <= kPopUps; ++n) {
        const bool ready =
            testwait::waitFor([&] { return shelf.lines().count(childLine("ready", "")) >= n; }, kStartMs);
        ASSERT_TRUE(ready) << "pop-up " << n << " did not start\n" << shelf.log().toStdString();
    }
    EXPECT_TRUE(shelf.waitLine(mainLine("allDone", QString::number(kPopUps)))) << shelf.log().toStdString();
    shelf.stop();
}

} // namespace

TEST(PopUpStress, ThirtyPopUpsUnderLoadEachStartInAPreparedPlayer) {
    thirtyPopUpsUnderLoad(true);
}

TEST(PopUpStress, ThirtyPopUpsUnderLoadEachStartInANewPlayer) {
    thirtyPopUpsUnderLoad(false);
}
