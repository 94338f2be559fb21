// SPDX-License-Identifier: GPL-3.0-or-later
// The book check's speed: movies and megabytes per second over a generated collection (the test
// collection with a tree of 300 books), checked in this process (bookfinder + checkBook, median of 5) and
// by the real executable ("QORVViewer --check --json", start-up included, median of 3); against one
// process per movie that plays the movie's first frame in the viewer's player ("QORVViewer --check-play"
// with QORV_CHECK_PLAY_MS=0, the way a scanner that starts a player per movie works), over the first
// movies of the same collection. Prints "value <key> <number>" lines for bench/run.sh.
#include "CheckCollection.h"
#include "check/BookCheck.h"
#include "check/BookFinder.h"
#include "tools/swf/SwfWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Totals {
    int movies = 0;
    qint64 bytes = 0;
    QStringList paths;
};

Totals checkAll(const QString& root) {
    Totals t;
    for (const QString& book : bookfinder::find({root}).books) {
        for (const bookcheck::MovieReport& m : bookcheck::checkBook(book).movies) {
            ++t.movies;
            t.bytes += m.size;
            t.paths << m.path;
        }
    }
    return t;
}

void figure(const char* key, double value, const char* unit) {
    std::printf("value %s %.3f\n", key, value);
    std::printf("  %-36s %.1f %s\n", key, value, unit);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    checkcollection::write(dir.path().toStdString(), checkcollection::Options{.treeBooks = 300});
    // And books of a size that counts: 20 movies with 1 MB of data each, compressed as books ship.
    for (int i = 0; i < 20; ++i) {
        swf::SwfWriter w;
        std::vector<std::uint8_t> data(1024 * 1024);
        std::uint32_t x = 2463534242u + static_cast<std::uint32_t>(i); // xorshift: data that does not shrink
        for (std::uint8_t& byte : data) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            byte = static_cast<std::uint8_t>(x);
        }
        w.tag(87, data, true); // DefineBinaryData
        swf::Actions a;
        a.fscommand("QORV", "function_full");
        w.doAction(a);
        w.showFrame();
        const std::string name = "Big" + std::to_string(i);
        const std::filesystem::path folder = std::filesystem::path(dir.path().toStdString()) / "big" / name;
        std::filesystem::create_directories(folder / (name + "_Page_img"));
        swf::SwfWriter::writeFile(folder / (name + ".swf"), checkcollection::compressZlib(w.finish()));
    }
    const Totals totals = checkAll(dir.path());
    std::printf("collection: %d movies, %.2f MB\n", totals.movies, double(totals.bytes) / 1e6);

    std::vector<double> inProcess;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        checkAll(dir.path());
        inProcess.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    const double s = median(inProcess);
    std::printf("in process: %.3f s for the collection\n", s);
    figure("check_movies_per_s", totals.movies / s, "movies/s");
    figure("check_mb_per_s", double(totals.bytes) / 1e6 / s, "MB/s");

#ifdef QORV_VIEWER_EXE
    std::vector<double> command;
    for (int round = 0; round < 3; ++round) {
        QProcess viewer;
        viewer.setStandardOutputFile(QProcess::nullDevice());
        viewer.setStandardErrorFile(QProcess::nullDevice());
        QElapsedTimer timer;
        timer.start();
        viewer.start(QStringLiteral(QORV_VIEWER_EXE), {"--check", "--json", dir.path()});
        viewer.waitForFinished(300000);
        command.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    const double c = median(command);
    std::printf("QORVViewer --check --json: %.3f s\n", c);
    figure("check_command_movies_per_s", totals.movies / c, "movies/s");
    figure("check_command_mb_per_s", double(totals.bytes) / 1e6 / c, "MB/s");

    // One process per movie playing its first frame, over the first movies (each costs a player's start).
    const int sample =
        std::min<int>(static_cast<int>(totals.paths.size()), argc > 1 ? std::atoi(argv[1]) : 6);
    QElapsedTimer timer;
    timer.start();
    qint64 bytes = 0;
    int played = 0;
    for (int i = 0; i < sample; ++i) {
        QProcess player;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QORV_CHECK_PLAY_MS"), QStringLiteral("0"));
        if (qEnvironmentVariableIsEmpty("DISPLAY")) {
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        }
        player.setProcessEnvironment(env);
        player.setStandardOutputFile(QProcess::nullDevice());
        player.setStandardErrorFile(QProcess::nullDevice());
        player.start(QStringLiteral(QORV_VIEWER_EXE),
                     {"--check-play", totals.paths[i], dir.filePath(QStringLiteral("frame%1.png").arg(i))});
        player.waitForFinished(60000);
        played += player.exitCode() == 0 ? 1 : 0;
        bytes += QFileInfo(totals.paths[i]).size();
    }
    const double r = double(timer.nsecsElapsed()) / 1e9;
    std::printf("one process per movie, first frame: %d movies (%d started) in %.2f s\n", sample, played, r);
    if (sample > 0) {
        figure("check_reference_movies_per_s", sample / r, "movies/s");
        figure("check_reference_mb_per_s", double(bytes) / 1e6 / r, "MB/s");
    }
#endif
    return 0;
}
