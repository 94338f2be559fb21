// SPDX-License-Identifier: GPL-3.0-or-later
// A movie that sends ten thousand commands as fast as it can, in the real main window: each command is
// logged once and in order, and the host's memory comes back to where it was once they are handled.

#include "app/QORVViewerMainFormUnit.h"
#include "core/DebugOutput.h"
#include "platform/linux/LinuxEnvironment.h"
#include "tools/swf/SwfWriter.h"
#include "unit/fakes/EventLoopWait.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <numeric>

namespace {

constexpr int kBurst = 10000;
constexpr int kMeasuredBursts = 3;
// Readings of one process that hosts the web engine vary by some 12 MB from one quiet moment to the next.
constexpr long kToleranceKiB = 16 * 1024;
constexpr int kPadding = 1024;
const QString kLinePrefix = QStringLiteral("[TPlayerForm::FlashPlayerFSCommand] COMMAND: load   ARGS: ");

// Frame 1 sends "ready". Frames 2 and 3 loop; whenever the host sets "burst" to a count, frame 2 sends
// that many commands "load" with "<n>:" and kPadding characters, n counting from 0, then "burstDone"
// with the count, and waits for the next burst.
std::vector<std::uint8_t> burstingMovie() {
    swf::SwfWriter movie(swf::Stage{200, 100, 60.0, 8});
    swf::Actions first;
    first.push({"burst", 0}).setVariable();
    first.push({"pad", ":" + std::string(kPadding, 'x')}).setVariable();
    first.fscommand("ready", "");
    movie.doAction(first);
    movie.showFrame();

    swf::Actions burst;
    const swf::Label idle = burst.newLabel();
    const swf::Label loop = burst.newLabel();
    const swf::Label done = burst.newLabel();
    burst.push("burst").getVariable().toNumber().push(0).greater().not_().if_(idle);
    burst.push({"i", 0}).setVariable();
    burst.bind(loop);
    burst.push("i").getVariable().push("burst").getVariable().toNumber().less2().not_().if_(done);
    burst.fscommand("load", [](swf::Actions& a) {
        a.push("i").getVariable().toString().push("pad").getVariable().stringAdd();
    });
    burst.push({"i", "i"}).getVariable().increment().setVariable();
    burst.jump(loop);
    burst.bind(done);
    burst.fscommand("burstDone", [](swf::Actions& a) { a.push("i").getVariable(); });
    burst.push({"burst", 0}).setVariable();
    burst.bind(idle);
    movie.doAction(burst);
    movie.showFrame();

    swf::Actions back;
    back.gotoFrame(1).play();
    movie.doAction(back);
    movie.showFrame();
    return movie.finish();
}

// Keeps only what the check needs: the numbers of the "load" lines in the order they were logged, and
// whether each carried its padding whole. Storing the lines would itself hold the memory being measured.
class CountingDebugOutput : public DebugOutput {
public:
    void line(const QString& text) override {
        if (text.startsWith(kLinePrefix)) {
            const QStringView args = QStringView(text).mid(kLinePrefix.size());
            const qsizetype colon = args.indexOf(QLatin1Char(':'));
            bool ok = false;
            numbers.push_back(colon > 0 ? args.left(colon).toInt(&ok) : -1);
            if (!ok || args.size() - colon - 1 != kPadding) {
                ++damaged;
            }
            return;
        }
        if (other.size() < 50) {
            other << text;
        }
        if (text.contains(QLatin1String("COMMAND: burstDone"))) {
            lastDone = text;
            ++bursts;
        }
        if (text.contains(QLatin1String("COMMAND: ready"))) {
            ready = true;
        }
    }
    std::vector<int> numbers;
    int damaged = 0;
    int bursts = 0;
    bool ready = false;
    QString lastDone;
    QStringList other;
};

// Resident memory of this process in KiB, after handing freed heap back to the system.
long residentKiB() {
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

// Resident memory once it has settled: two readings a moment apart that agree within a megabyte.
long settledResidentKiB() {
    long previous = residentKiB();
    for (int i = 0; i < 20; ++i) {
        testwait::wait(50);
        const long now = residentKiB();
        if (std::abs(now - previous) < 1024) {
            return now;
        }
        previous = now;
    }
    return previous;
}

} // namespace

TEST(LoadE2E, TenThousandCommandsAreLoggedOnceInOrderAndLeaveNoMemoryBehind) {
    QTemporaryDir dir;
    swf::SwfWriter::writeFile(std::filesystem::path((dir.path() + "/QORVViewer.swf").toStdString()),
                              burstingMovie());
    CountingDebugOutput debug;
    LinuxEnvironment environment(dir.path() + "/QORVViewer", {});
    TPlayerForm form(environment, debug);
    QElapsedTimer clock;
    clock.start();
    form.show();
    ASSERT_TRUE(testwait::waitFor([&] { return debug.ready; }, 60000))
        << debug.other.join('\n').toStdString();
    const qint64 startMs = clock.elapsed();

    std::vector<int> expected(kBurst);
    std::iota(expected.begin(), expected.end(), 0);
    // Sends one burst and checks its log; the resident memory once it is handled.
    auto burst = [&](int n) {
        debug.numbers.clear();
        debug.damaged = 0;
        const int before = debug.bursts;
        form.flashPlayer().SetVariable(QStringLiteral("burst"), QString::number(kBurst));
        clock.restart();
        const bool done = testwait::waitFor([&] { return debug.bursts > before; }, 120000);
        const qint64 ms = clock.elapsed();
        EXPECT_TRUE(done) << "burst " << n << ": logged " << debug.numbers.size() << " of " << kBurst;
        EXPECT_TRUE(debug.numbers == expected) << "burst " << n << ": logged " << debug.numbers.size()
                                               << " lines, not 0.." << kBurst - 1 << " once each in order";
        EXPECT_EQ(debug.damaged, 0);
        EXPECT_EQ(
            debug.lastDone,
            QStringLiteral("[TPlayerForm::FlashPlayerFSCommand] COMMAND: burstDone   ARGS: %1").arg(kBurst));
        const long resident = settledResidentKiB();
        std::fprintf(stderr, "load: burst %d of %d commands handled in %lld ms, resident %ld KiB\n", n,
                     kBurst, static_cast<long long>(ms), resident);
        return resident;
    };

    // The first burst brings every buffer on the way to the size such a flood needs; the later ones must
    // not add to it. Keeping the commands would hold 10,000 x 1 KB more for each burst, twice that as text.
    burst(0);
    const long before = settledResidentKiB();
    long after = before;
    for (int n = 1; n <= kMeasuredBursts; ++n) {
        after = burst(n);
    }
    std::fprintf(
        stderr,
        "load: player started in %lld ms; resident %ld KiB after the first burst, %ld KiB after %d more\n",
        static_cast<long long>(startMs), before, after, kMeasuredBursts);
    ASSERT_GT(before, 0);
    EXPECT_LT(after - before, kToleranceKiB) << "resident memory grew from " << before << " KiB to " << after
                                             << " KiB over " << kMeasuredBursts << " bursts";
}
