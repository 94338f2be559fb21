// SPDX-License-Identifier: GPL-3.0-or-later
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

namespace {

// Counts the lines and keeps only the short ones: the flood's own lines are as long as its commands.
class CountingDebugOutput : public DebugOutput {
public:
    void line(const QString& text) override {
        ++count;
        if (text.size() < 1000) {
            shortLines << text;
        }
    }
    int count = 0;
    QStringList shortLines;
};

// While a box waits, a movie floods the window with more than the queue may hold, in count and in size:
// what fits runs afterwards in order, the rest is dropped with one debug line per flood, and the window
// takes commands normally again once the flood is handled.
TEST(CommandBurst, FloodBeyondTheQueueBoundIsDroppedWithOneLine) {
    const QString dropped = QStringLiteral("Commands dropped: more than %1 commands or %2 MiB wait behind "
                                           "one that has not ended")
                                .arg(CommandQueue::maxPending)
                                .arg(CommandQueue::maxPendingBytes >> 20);
    // Shared text: the queue counts what the commands would hold, the test does not hold it.
    const QString big(CommandQueue::maxPendingBytes / 16 / qsizetype(sizeof(QChar)), QLatin1Char('x'));
    struct Case {
        const char* name;
        qsizetype sent;
        qsizetype kept;
        QString args;
    } cases[] = {
        {"count", CommandQueue::maxPending + 500, CommandQueue::maxPending, QStringLiteral("small")},
        {"size", 100, 15, big}, // 15 fit beside the command's own name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        faulthost::MainHost host;
        FloodingDialogs dialogs;
        CountingDebugOutput debug;
        MainDispatch dispatch(host.window, dialogs, host.clock, debug, *host.services,
                              QStringLiteral("QORVViewer"));
        for (int round = 0; round < 2; ++round) {
            debug.count = 0;
            debug.shortLines.clear();
            dialogs.flood = true;
            dialogs.floodNow = [&] {
                for (qsizetype n = 0; n < c.sent; ++n) {
                    dispatch.FlashPlayerFSCommand(QStringLiteral("load"), c.args);
                }
            };
            dispatch.FlashPlayerFSCommand(QStringLiteral("QORV"), QStringLiteral("function_alert@@@wait"));
            EXPECT_EQ(debug.shortLines.count(dropped), 1);
            EXPECT_EQ(debug.count, 1 + 1 + c.kept);
        }
        dispatch.FlashPlayerFSCommand(QStringLiteral("QORV"), QStringLiteral("function_alert@@@after"));
        EXPECT_EQ(dialogs.shown.last(), QStringLiteral("showMessage(after)"));
    }
}

} // namespace
