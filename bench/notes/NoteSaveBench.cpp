// SPDX-License-Identifier: GPL-3.0-or-later
// Times saving one note the way "function_LocalSaveText" does (a part file, its data synced, renamed over
// the note, the folder synced) against writing the same bytes over the note with no sync and no rename,
// which is what a crash or a pulled medium can tear. Prints "value <key> <ms>" lines for bench/run.sh.
//
// Usage: note_save_bench [folder]   (default: a new folder below the current one, so on the disk the
// bench runs from rather than on a memory file system)

#include "core/DurableFile.h"
#include "services/notes/NarrowTextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 7;
constexpr int kSavesPerRound = 20;

double medianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <typename Save> double msPerSave(Save save) {
    std::vector<double> rounds;
    for (int r = 0; r < kRounds; ++r) {
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < kSavesPerRound; ++i) {
            save(i);
        }
        rounds.push_back(double(t.nsecsElapsed()) / 1e6 / kSavesPerRound);
    }
    return medianOf(rounds);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) + QStringLiteral("/note-bench-XXXXXX")
                               : QDir::currentPath() + QStringLiteral("/note-bench-XXXXXX"));
    if (!dir.isValid()) {
        std::fprintf(stderr, "note_save_bench: cannot make a folder: %s\n", qPrintable(dir.errorString()));
        return 1;
    }
    const QString note = dir.filePath(QStringLiteral("note.txt"));
    std::printf("folder: %s\n", qPrintable(dir.path()));
    for (const auto& [key, size] : {std::pair{"1k", 1024}, std::pair{"1m", 1 << 20}}) {
        // Two contents, alternating, as a reader editing a note would save it.
        const QByteArray contents[2] = {QByteArray(size, 'a'), QByteArray(size, 'b')};
        const double durable = msPerSave([&](int i) { narrowtextfile::replace(note, contents[i % 2]); });
        const double plain = msPerSave([&](int i) {
            QFile f(note);
            if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                f.write(contents[i % 2]);
            }
        });
        std::printf("note of %s: durable replace %.3f ms, plain overwrite %.3f ms, sync and rename add "
                    "%.3f ms a note (median of %d x %d saves)\n",
                    key, durable, plain, durable - plain, kRounds, kSavesPerRound);
        std::printf("value note_save_%s_ms %.4f\n", key, durable);
        std::printf("value note_plain_%s_ms %.4f\n", key, plain);
    }
    return 0;
}
