// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/files/ProgramStarts.h"
#include "unit/fakes/FakePlatform.h"
#include "unit/fakes/FakeShell.h"

#include <gtest/gtest.h>

// A movie that starts programs in a loop gets the burst at once, then one start per interval, and one debug
// line for each run of refusals; looking a program up is never refused.
TEST(ProgramStarts, BurstThenOnePerInterval) {
    auto inner = std::make_unique<FakeShell>();
    FakeShell& shell = *inner;
    CapturingDebugOutput debug;
    qint64 now = 0;
    ProgramStarts starts(std::move(inner), debug, [&] { return now; });

    struct Step {
        qint64 at;    // clock when the loop runs
        int attempts; // starts asked for
        int started;  // starts that reach the shell so far
        int refusals; // refusal lines so far
    } steps[] = {
        {0, 1000, ProgramStarts::burst, 1},
        {ProgramStarts::intervalMs - 1, 10, ProgramStarts::burst, 1},
        {ProgramStarts::intervalMs, 10, ProgramStarts::burst + 1, 2}, // allowed once, then a new run
        {ProgramStarts::intervalMs * 3, 10, ProgramStarts::burst + 3, 3},
        {ProgramStarts::intervalMs * 1000, 1000, ProgramStarts::burst * 2 + 3, 4}, // never above burst
    };
    for (const Step& s : steps) {
        now = s.at;
        for (int i = 0; i < s.attempts; ++i) {
            starts.open("open", "C:\\prog.exe", QString(), QString());
        }
        EXPECT_EQ(shell.calls.size(), s.started) << s.at;
        EXPECT_EQ(debug.lines.size(), s.refusals) << s.at;
    }
    QString program;
    starts.findExecutable("C:\\a.pdf", program);
    EXPECT_EQ(ProgramStarts::kRefused, starts.open("open", "C:\\prog.exe", QString(), QString()));
}

// Links a movie follows draw on the same budget as the programs it starts.
TEST(ProgramStarts, LinksShareTheBudget) {
    auto inner = std::make_unique<FakeShell>();
    FakeShell& shell = *inner;
    CapturingDebugOutput debug;
    ProgramStarts starts(std::move(inner), debug, [] { return qint64{0}; });
    for (int i = 0; i < ProgramStarts::burst - 1; ++i) {
        EXPECT_EQ(starts.openUrl("http://example.com/"), Shell::kSuccess);
    }
    EXPECT_EQ(starts.open("open", "C:\\prog.exe", QString(), QString()), Shell::kSuccess);
    EXPECT_EQ(starts.openUrl("mailto:a@example.com"), ProgramStarts::kRefused);
    EXPECT_EQ(shell.calls.size(), ProgramStarts::burst);
    EXPECT_EQ(shell.calls.first(), QStringLiteral("openUrl(http://example.com/)"));
    EXPECT_EQ(debug.lines.size(), 1);
}
