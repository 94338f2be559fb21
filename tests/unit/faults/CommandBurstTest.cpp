// A movie floods the main window with commands while one of them waits on a dialog: every command is
// logged once, in the order it was sent, the failing ones among them end in their error box without
// stopping the rest, and once the flood is handled the next command runs at once.

#include "unit/fakes/QStringPrinting.h"
#include "unit/faults/FaultHost.h"

#include <gtest/gtest.h>

namespace {

constexpr int kBurst = 10000;
constexpr int kFailEvery = 1000;

// The first message box stays open while the movie sends the whole burst.
class FloodingDialogs : public FakeDialogs {
public:
    void showMessage(const QString& text) override {
        FakeDialogs::showMessage(text);
        if (std::exchange(flood, {})) {
            std::exchange(floodNow, {})();
        }
    }
    bool flood = true;
    std::function<void()> floodNow;
};

QString loadArgs(int n) {
    // A scrap end without a start fails; the others are no command at all.
    return n % kFailEvery == 0 ? QStringLiteral("function_scrapsave_end@@@%1").arg(n)
                               : QStringLiteral("%1:").arg(n) + QString(1024, QLatin1Char('x'));
}

TEST(CommandBurst, CommandsArrivingWhileOneWaitsRunOnceInOrder) {
    faulthost::MainHost host;
    FloodingDialogs dialogs;
    MainDispatch dispatch(host.window, dialogs, host.clock, host.debug, *host.services,
                          QStringLiteral("QORVViewer"));
    dialogs.floodNow = [&] {
        for (int n = 0; n < kBurst; ++n) {
            dispatch.FlashPlayerFSCommand(QStringLiteral("load"), loadArgs(n));
        }
        // Nothing runs while the box is open.
        EXPECT_EQ(host.debug.lines.size(), 1);
    };
    dispatch.FlashPlayerFSCommand(QStringLiteral("QORV"), QStringLiteral("function_alert@@@wait"));

    ASSERT_EQ(host.debug.lines.size(), kBurst + 1);
    EXPECT_EQ(
        host.debug.lines.first(),
        QStringLiteral("[TPlayerForm::FlashPlayerFSCommand] COMMAND: QORV   ARGS: function_alert@@@wait"));
    int outOfPlace = 0;
    for (int n = 0; n < kBurst; ++n) {
        const QString expected =
            QStringLiteral("[TPlayerForm::FlashPlayerFSCommand] COMMAND: load   ARGS: ") + loadArgs(n);
        outOfPlace += host.debug.lines.at(n + 1) != expected;
    }
    EXPECT_EQ(outOfPlace, 0);
    const QStringList errorBoxes = dialogs.shown.filter(QStringLiteral("errorBox("));
    EXPECT_EQ(errorBoxes.size(), kBurst / kFailEvery);

    // The queue is empty and idle: the next command runs straight away.
    dispatch.FlashPlayerFSCommand(QStringLiteral("QORV"), QStringLiteral("function_alert@@@after"));
    EXPECT_EQ(dialogs.shown.last(), QStringLiteral("showMessage(after)"));
    EXPECT_EQ(host.debug.lines.size(), kBurst + 2);
}

} // namespace
