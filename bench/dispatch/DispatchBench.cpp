// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the time one command takes through the main window's dispatch (the command queue, the debug
// line, the table of command rows and the service behind it) with the unit tests' fake player and window,
// next to the bare cost of the call the command ends in. Run: build/bench/dispatch/dispatch_bench
//
// The last lines ("value <key> <number> <unit>") are read by bench/run.sh.
#include "fakes/FakeMainHost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

// The real program writes each debug line to standard error; here the line is made and dropped, so the
// figure is the dispatch and not the terminal.
class DroppingDebugOutput : public DebugOutput {
public:
    void line(const QString& text) override { chars += text.size(); }
    qsizetype chars = 0;
};

constexpr int batch = 20000;
constexpr int batches = 15;

// Median nanoseconds per call of body over batches; between batches, tidy() empties what the fakes
// recorded (outside the timed part), so that memory does not grow through the run.
double nsPerCall(const std::function<void()>& body, const std::function<void()>& tidy, int calls = batch) {
    std::vector<double> ns;
    for (int b = 0; b < batches + 1; ++b) {
        tidy();
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < calls; ++i) {
            body();
        }
        const double perCall = double(timer.nsecsElapsed()) / calls;
        if (b > 0) { // the first batch warms caches and allocators up
            ns.push_back(perCall);
        }
    }
    std::sort(ns.begin(), ns.end());
    return ns[ns.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir root;
    DroppingDebugOutput debug;
    FakeMainHost host({.debug = &debug});
    FakeEnvironment& environment = host.environment;
    environment.exePath = root.path() + "/QORVViewer";
    environment.temp = root.path() + "/";
    environment.current = root.path();
    environment.args = QStringList{QStringLiteral("-p12")};
    FakeFlashPlayer& player = host.player;
    FakeWindow& window = host.window;
    MainDispatch& dispatch = *host.dispatch;

    const auto tidy = [&] {
        player.calls.clear();
        window.actions.clear();
    };
    const QString command = QStringLiteral("QORV");
    const QString inputParameter = QStringLiteral("function_InputParameter@@@");
    const QString variableName = QStringLiteral("변수명");
    const QString firstArgument = environment.args.value(0);

    // A command that ends in one SetVariable: the first program argument handed to the movie.
    const double dispatched =
        nsPerCall([&] { dispatch.FlashPlayerFSCommand(command, inputParameter); }, tidy);
    const double bare = nsPerCall([&] { player.SetVariable(variableName, firstArgument); }, tidy);
    if (player.calls.value(0) != QStringLiteral("SetVariable(변수명,-p12)")) {
        std::fprintf(stderr, "the dispatched command did not reach the player: %s\n",
                     qPrintable(player.calls.value(0)));
        return 1;
    }

    // Window commands: the last whole-string window row, and a formcontrol value near the end of its own.
    const QString formcontrol = QStringLiteral("formcontrol");
    const QString minimized = QStringLiteral("wsMinimized");
    const QString resize = QStringLiteral("resize");
    const double formMinimized =
        nsPerCall([&] { dispatch.FlashPlayerFSCommand(formcontrol, minimized); }, tidy);
    const double formResize = nsPerCall([&] { dispatch.FlashPlayerFSCommand(formcontrol, resize); }, tidy);
    const double bareWindow =
        nsPerCall([&] { window.setWindowState(WindowControl::State::Minimized); }, tidy);

    // An unknown command with a 50 KB argument: every row of the table, the slash pass and the debug line.
    const QString big = QString(50 * 1024, QLatin1Char('x')) + QStringLiteral("/y");
    const double unknownBig = nsPerCall([&] { dispatch.FlashPlayerFSCommand(command, big); }, tidy, 200);

    // The split every sub-command needs, on its own.
    qsizetype parts = 0;
    const QString withParameters = QStringLiteral("function_searchList@@@a list@@@of words");
    const double split =
        nsPerCall([&] { parts += withParameters.split(QStringLiteral("@@@")).size(); }, [] {});

    std::printf("QORV function_InputParameter through MainDispatch + MainServices: %8.1f ns per command\n",
                dispatched);
    std::printf("  the fake player's SetVariable called directly (what it ends in): %8.1f ns\n", bare);
    std::printf("formcontrol wsMinimized: %8.1f ns, formcontrol resize: %8.1f ns; "
                "the fake window's setWindowState directly: %8.1f ns\n",
                formMinimized, formResize, bareWindow);
    std::printf("unknown QORV command with a 50 KB argument: %8.1f ns\n", unknownBig);
    std::printf("QString::split of \"%s\" on \"@@@\": %8.1f ns (%lld parts)\n", qPrintable(withParameters),
                split, static_cast<long long>(parts / (batch * batches + batch)));
    std::printf("(median of %d batches of %d calls, of 200 for the 50 KB argument)\n", batches, batch);
    std::printf("value dispatch_ns %.1f ns\n", dispatched);
    std::printf("value dispatch_bare_ns %.1f ns\n", bare);
    std::printf("value dispatch_formcontrol_ns %.1f ns\n", formMinimized);
    std::printf("value dispatch_formcontrol_bare_ns %.1f ns\n", bareWindow);
    return 0;
}
