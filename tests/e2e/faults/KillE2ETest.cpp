// SPDX-License-Identifier: GPL-3.0-or-later
// The real program killed at random moments while its movie saves in a loop: whatever moment the kill
// falls on, the target file is exactly one of the two contents the movie alternates, and the part files
// of killed runs do not pile up beside it.

#include "core/DebugOutput.h"
#include "services/scrap/ScrapSave.h"
#include "tools/swf/SwfWriter.h"
#include "unit/fakes/EventLoopWait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/stat.h>

namespace {

constexpr int kKills = 6;
// Kills fall anywhere in this time after the first save of a run: several saves long.
constexpr int kMaxDelayMs = 1500;

// seed doubled times.
std::string doubled(const std::string& seed, int times) {
    std::string text = seed;
    for (int i = 0; i < times; ++i) {
        text += text;
    }
    return text;
}

// One command of a movie: "QORV" with prefix, the movie's variable body (none when empty) and suffix.
struct Send {
    std::string prefix;
    std::string body;
    std::string suffix;
};

// A movie that builds its long texts once (a seed doubled until it is long enough, so the movie stays
// small), then sends the first group of commands in one frame, the second in the next, and so on for ever.
std::vector<std::uint8_t> alternatingMovie(const std::vector<std::pair<std::string, std::string>>& texts,
                                           int doublings, const std::vector<std::vector<Send>>& groups) {
    swf::SwfWriter movie(swf::Stage{200, 150, 24.0, 8});
    swf::Actions setup;
    for (const auto& [name, seed] : texts) {
        setup.push({name, seed}).setVariable();
        for (int i = 0; i < doublings; ++i) {
            setup.push({name, name}).getVariable().push(name).getVariable().add2().setVariable();
        }
    }
    movie.doAction(setup);
    movie.showFrame();
    for (const auto& group : groups) {
        swf::Actions frame;
        for (const Send& send : group) {
            frame.fscommand("QORV", [&send](swf::Actions& a) {
                a.push(send.prefix);
                if (!send.body.empty()) {
                    a.push(send.body).getVariable().add2();
                }
                a.push(send.suffix).add2();
            });
        }
        movie.doAction(frame);
        movie.showFrame();
    }
    swf::Actions back;
    back.gotoFrame(1).play();
    movie.doAction(back);
    movie.showFrame();
    return movie.finish();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Identity of the file now at path, which a rename over it changes.
quint64 inodeOf(const QString& path) {
    struct stat st = {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

int partFiles(const QString& folder) {
    return int(QDir(folder)
                   .entryList({QStringLiteral(".qorv-*.part")}, QDir::Files | QDir::Hidden | QDir::System)
                   .size());
}

struct KillCase {
    const char* name;
    QString target;           // the file the movie replaces again and again
    QByteArray first, second; // its two possible contents
    std::vector<std::uint8_t> movie;
    bool dialogs = false; // each save asks for the file name: Return is pressed to accept it
};

// Starts the viewer on the book kKills times, each time kills it at a random moment after it has replaced
// the target at least once, and looks at the target.
void killRepeatedly(const QTemporaryDir& book, const KillCase& c) {
    // The program beside the book: the copy commands take their files from the program's folder.
    const QString program = book.filePath(QStringLiteral("QORVViewer"));
    if (!QFile::exists(program)) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(QORV_VIEWER_EXE), program));
    }
    const QString swf = book.filePath(QStringLiteral("KillBook.swf"));
    std::vector<std::uint8_t> bytes = c.movie;
    writeFile(swf, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    QDir(book.path()).mkpath(QStringLiteral("KillBook_Page_img"));
    writeFile(book.filePath(QStringLiteral("KillBook_Page_img/Page_var.txt")),
              "&title=Kill&\r\n&width=200&\r\n&height=150&\r\n");
    const QString folder = QFileInfo(c.target).path();

    int ofFirst = 0;
    int ofSecond = 0;
    for (int run = 0; run < kKills; ++run) {
        const quint64 before = inodeOf(c.target);
        QProcess viewer;
        viewer.setProgram(program);
        viewer.setArguments({QStringLiteral("-p"), swf});
        viewer.setWorkingDirectory(folder);
        viewer.setStandardOutputFile(QProcess::nullDevice());
        viewer.setStandardErrorFile(QProcess::nullDevice()); // a 1 MiB debug line per command
        QElapsedTimer launched;
        launched.start();
        viewer.start();
        ASSERT_TRUE(viewer.waitForStarted(10000));
        // The save dialog takes the name it suggests when Return reaches it; elsewhere Return does nothing.
        QTimer pressReturn;
        QObject::connect(&pressReturn, &QTimer::timeout, [] {
            QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        });
        if (c.dialogs) {
            pressReturn.start(150);
        }
        const bool replaced =
            testwait::waitFor([&] { return inodeOf(c.target) != 0 && inodeOf(c.target) != before; }, 60000);
        const qint64 firstSave = launched.elapsed();
        const int delay = int(QRandomGenerator::global()->bounded(kMaxDelayMs));
        testwait::wait(delay); // the random moment is the point of the test
        ::kill(static_cast<pid_t>(viewer.processId()), SIGKILL);
        pressReturn.stop();
        viewer.waitForFinished(10000);
        ASSERT_TRUE(replaced) << c.name << ": run " << run << " never replaced " << c.target.toStdString();

        const QByteArray now = readFile(c.target);
        ofFirst += now == c.first;
        ofSecond += now == c.second;
        std::printf("%s: run %d replaced the file %lld ms after the launch, killed %d ms later\n", c.name,
                    run, static_cast<long long>(firstSave), delay);
        EXPECT_TRUE(now == c.first || now == c.second)
            << c.name << ": run " << run << " killed " << delay << " ms after a save left " << now.size()
            << " bytes that are neither content";
        // A run clears the part files of the runs killed before it; only this run's own may be left.
        EXPECT_LE(partFiles(folder), 1) << c.name << ": run " << run;
    }
    std::printf("%s: %d kills left the first content, %d the second\n", c.name, ofFirst, ofSecond);
}

} // namespace

TEST(KillE2E, NoteIsOneOfTheTwoContentsWheneverTheProgramIsKilled) {
    QTemporaryDir book;
    QTemporaryDir notes;
    const std::string seedA = "0123456789abcdef";
    const std::string seedB = "fedcba9876543210";
    const std::string folder = "@@@" + notes.path().toStdString() + "@@@note.txt";
    // 16 characters doubled 16 times: notes of 1 MiB.
    killRepeatedly(book, KillCase{"note", notes.filePath(QStringLiteral("note.txt")),
                                  QByteArray::fromStdString(doubled(seedA, 16)),
                                  QByteArray::fromStdString(doubled(seedB, 16)),
                                  alternatingMovie({{"a", seedA}, {"b", seedB}}, 16,
                                                   {{{"function_LocalSaveText@@@", "a", folder}},
                                                    {{"function_LocalSaveText@@@", "b", folder}}})});
}

// The copy the reader saves through the save dialog: two sources of the same name, alternating.
TEST(KillE2E, CopyIsOneOfTheTwoSourcesWheneverTheProgramIsKilled) {
    QTemporaryDir book;
    QTemporaryDir saved;
    QByteArray sources[2];
    for (int i = 0; i < 2; ++i) {
        sources[i] = QByteArray(24 << 20, char('p' + i)); // large enough for a kill to fall inside a copy
        QDir(book.path()).mkpath(QString::number(i));
        writeFile(book.filePath(QStringLiteral("%1/data.bin").arg(i)), sources[i]);
    }
    killRepeatedly(book, KillCase{"copy", saved.filePath(QStringLiteral("data.bin")), sources[0], sources[1],
                                  alternatingMovie({}, 0,
                                                   {{{"function_doccopy@@@0\\data.bin", "", ""}},
                                                    {{"function_doccopy@@@1\\data.bin", "", ""}}}),
                                  true});
}

// The scrap picture the reader saves: a red and a blue picture, alternating.
TEST(KillE2E, ScrapIsOneOfTheTwoPicturesWheneverTheProgramIsKilled) {
    QTemporaryDir book;
    QTemporaryDir saved;
    const int side = 256; // 65536 pixels: a seed of one pixel doubled 16 times
    QByteArray pictures[2];
    const char* colours[2] = {",FF0000", ",0000FF"};
    struct NoDebug : DebugOutput {
        void line(const QString&) override {}
    } quiet;
    for (int i = 0; i < 2; ++i) {
        ScrapSave scrap(quiet);
        scrap.Start(QStringLiteral("%1,%1").arg(side));
        scrap.Data(QStringLiteral("h") + QString::fromStdString(doubled(colours[i], 16)));
        pictures[i] = scrap.encodeJpeg();
    }
    const std::string start =
        "function_scrapsave_start@@@" + std::to_string(side) + "," + std::to_string(side);
    auto picture = [&](const char* body) {
        return std::vector<Send>{{start, "", ""},
                                 {"function_scrapsave_data@@@h", body, ""},
                                 {"function_scrapsave_end@@@", "", ""}};
    };
    killRepeatedly(book, KillCase{"scrap", saved.filePath(QStringLiteral("ScrapImage.jpg")), pictures[0],
                                  pictures[1],
                                  alternatingMovie({{"red", colours[0]}, {"blue", colours[1]}}, 16,
                                                   {picture("red"), picture("blue")}),
                                  true});
}
