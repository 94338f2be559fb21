// SPDX-License-Identifier: GPL-3.0-or-later
// "qorv-viewer --check" as a book keeper runs it: the real executable on a generated collection, its
// report and JSON read from standard output, its exit status, and the collection untouched afterwards.
#include "CheckCollection.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <gtest/gtest.h>

namespace {

// exitCode stays -1 when the viewer timed out or did not end normally; out and err hold the whole
// of standard output and error, decoded as UTF-8.
struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the check as on a server: no display. A static check that made a GUI application would abort on
// the X11 platform asked for here.
Outcome check(const QStringList& arguments, const QStringList& environment = {}, bool play = false) {
    QProcess viewer;
    // Starts from this process's environment so the viewer finds what it needs, then removes both
    // display variables.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // In play mode QT_QPA_PLATFORM is left as this process has it.
    if (!play) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    }
    // A fixed UTF-8 C locale keeps the report's text and marks predictable; entries from
    // environment are applied afterwards and so can replace it, as the Korean test does.
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    for (const QString& e : environment) {
        // Each entry is split at its first '=', so "LANG=ko_KR.UTF-8" sets LANG to "ko_KR.UTF-8",
        // and a value may itself contain '='.
        env.insert(e.section(QLatin1Char('='), 0, 0), e.section(QLatin1Char('='), 1));
    }
    viewer.setProcessEnvironment(env);
    // "--check" always comes first, followed by the test's own arguments.
    viewer.start(QStringLiteral(QORV_VIEWER_EXE), QStringList{QStringLiteral("--check")} + arguments);
    // Four minutes at most; a viewer still running then is killed and reaped, and the default
    // Outcome's exit code of -1 fails any exit-code assertion.
    if (!viewer.waitForFinished(240000)) {
        viewer.kill();
        viewer.waitForFinished();
        return {};
    }
    // A viewer that crashed reports -1 instead of an exit code, so a crash can never pass for 0, 1
    // or 2.
    return {viewer.exitStatus() == QProcess::NormalExit ? viewer.exitCode() : -1,
            QString::fromUtf8(viewer.readAllStandardOutput()),
            QString::fromUtf8(viewer.readAllStandardError())};
}

class CheckE2E : public ::testing::Test {
protected:
    // The collection is written once, into one temporary folder, for the whole suite; every test
    // reads the same files, and the tree test checks that none of them changes.
    static void SetUpTestSuite() {
        dir_ = new QTemporaryDir();
        checkcollection::write(dir_->path().toStdString());
    }
    // Deleting the QTemporaryDir removes the collection from disc.
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    static QString at(const QString& name) { return dir_->filePath(name); }

    // The books of the JSON report by the folder they lie in.
    static QHash<QString, QJsonObject> books(const Outcome& run) {
        // Books are keyed by the last part of their folder, e.g. ".../good" under "good"; two
        // books in folders of the same name would keep only the later one.
        QHash<QString, QJsonObject> byFolder;
        // Output that is not JSON gives an empty object and so no books; lookups then answer empty
        // objects.
        const QJsonObject root = QJsonDocument::fromJson(run.out.toUtf8()).object();
        for (const QJsonValue& b : root.value(QStringLiteral("books")).toArray()) {
            byFolder.insert(QFileInfo(b[QStringLiteral("folder")].toString()).fileName(), b.toObject());
        }
        return byFolder;
    }
    // The finding codes in report order; empty for a book with no findings or one that is not in
    // the report.
    static QStringList codes(const QJsonObject& book) {
        QStringList list;
        for (const QJsonValue& f : book[QStringLiteral("findings")].toArray()) {
            list << f[QStringLiteral("code")].toString();
        }
        return list;
    }
    // The first movie of that name, or an empty object, which callers assert against.
    static QJsonObject movie(const QJsonObject& book, const QString& name) {
        for (const QJsonValue& m : book[QStringLiteral("movies")].toArray()) {
            if (m[QStringLiteral("name")].toString() == name) {
                return m.toObject();
            }
        }
        return {};
    }

    static QTemporaryDir* dir_;
};

// Set by SetUpTestSuite before any test of the suite runs.
QTemporaryDir* CheckE2E::dir_ = nullptr;

TEST_F(CheckE2E, EachBookGetsItsVerdictAndFindings) {
    struct Case {
        const char* folder;
        const char* verdict;
        QStringList codes; // findings it must have
    };
    const Case cases[] = {
        {"good", "plays", {}},
        {"popups", "will-not-play", {"missing-file"}},
        {"case", "will-not-play", {"case-differs", "case-clash"}},
        {"as3", "plays-with-notes", {"network"}},
        {"cws", "plays", {}},
        {"zws", "plays", {}},
        {"video", "plays", {}},
        {"unknown", "plays-with-notes", {"unknown-command"}},
        {"web", "plays-with-notes", {"network"}},
        {"print", "plays-with-notes", {"print-actions"}},
        {"damaged", "will-not-play", {"damaged-movie"}},
        {"pagevars", "will-not-play", {"page-variables-damaged"}},
    };
    QStringList paths;
    for (const Case& c : cases) {
        paths << at(QLatin1String(c.folder));
    }
    // All twelve folders go into one run; since some of them will not play, the exit status must
    // be 1.
    const Outcome run = check(QStringList{QStringLiteral("--json")} << paths);
    ASSERT_EQ(run.exitCode, 1) << run.err.toStdString();
    const QHash<QString, QJsonObject> byFolder = books(run);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // A folder missing from the report gives an empty object, whose verdict reads as an empty
        // string and fails the comparison.
        const QJsonObject book = byFolder.value(QLatin1String(c.folder));
        EXPECT_EQ(book[QStringLiteral("verdict")].toString(), QLatin1String(c.verdict))
            << run.out.toStdString();
        // The listed codes must be present and others may appear as well, except that a book that
        // plays must have no findings at all.
        for (const QString& code : c.codes) {
            EXPECT_TRUE(codes(book).contains(code))
                << code.toStdString() << " in " << codes(book).join(' ').toStdString();
        }
        if (QLatin1String(c.verdict) == QLatin1String("plays")) {
            EXPECT_TRUE(codes(book).isEmpty()) << codes(book).join(' ').toStdString();
        }
    }
}

TEST_F(CheckE2E, MoviesAreDescribedFieldByField) {
    // The whole collection root, tree included, goes into one run, and only the folders named in
    // the cases are looked at.
    const Outcome run = check({QStringLiteral("--json"), dir_->path()});
    const QHash<QString, QJsonObject> byFolder = books(run);
    struct Case {
        const char* folder;
        const char* movie;
        const char* field;
        QJsonValue expected;
    };
    // The first entry is the video stream defined inside Video.swf; then comes one entry per FLV,
    // in the order the movie plays them.
    const QJsonArray video = {"On2 VP6",          "h263.flv: Sorenson H.263",     "screen.flv: Screen video",
                              "vp6.flv: On2 VP6", "vp6a.flv: On2 VP6 with alpha", "h264.flv: H.264"};
    const Case cases[] = {
        {"good", "Good.swf", "role", "start"},
        {"good", "GoodPop.swf", "role", "pop-up"},
        {"good", "Good.swf", "swfVersion", 8},
        {"good", "Good.swf", "width", 400},
        {"good", "Good.swf", "frameRate", 12},
        {"good", "Good.swf", "frames", 1},
        {"good", "Good.swf", "compression", "FWS"},
        {"cws", "Cws.swf", "compression", "CWS"},
        {"zws", "Zws.swf", "compression", "ZWS"},
        {"zws", "Zws.swf", "swfVersion", 13},
        {"as3", "As3.swf", "actionScript", "3"},
        {"as3", "As3.swf", "webReads", QJsonArray{"http://example.org/as3/data.xml"}},
        {"as3", "As3Pop.swf", "role", "pop-up"},
        {"good", "Good.swf", "actionScript", "1/2"},
        {"video", "Video.swf", "video", video},
        {"web", "Web.swf", "links", QJsonArray{"http://example.org/more"}},
        {"print", "Print.swf", "prints", QJsonArray{"print:#bmovie _level0"}},
        {"print", "Print.swf", "features", QJsonArray{"print-actions"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + c.movie + " " + c.field);
        const QJsonObject m = movie(byFolder.value(QLatin1String(c.folder)), QLatin1String(c.movie));
        ASSERT_FALSE(m.isEmpty());
        // QJsonValue equality also compares types, so the version must come back as the number 8
        // and the ActionScript version as the string "3".
        EXPECT_EQ(m.value(QLatin1String(c.field)), c.expected)
            << QJsonDocument(m).toJson(QJsonDocument::Compact).toStdString();
    }
    // Commands appear in the order the movie sends them: the unknown one with its command name,
    // then function_full shown by its argument alone.
    const QJsonArray commands = movie(byFolder.value("unknown"), "Unknown.swf")["fscommands"].toArray();
    ASSERT_EQ(commands.size(), 2);
    EXPECT_EQ(commands[0]["action"].toString(), "unknown");
    EXPECT_EQ(commands[0]["what"].toString(), "QORV function_nosuch");
    EXPECT_EQ(commands[1]["action"].toString(), "carried-out");
    EXPECT_EQ(commands[1]["what"].toString(), "function_full");
}

TEST_F(CheckE2E, TheReportSaysEachThingInALine) {
    // The plain-text report, without --json; three of these five books will not play, so the
    // status is 1.
    const Outcome run = check({at("popups"), at("case"), at("unknown"), at("damaged"), at("good")});
    EXPECT_EQ(run.exitCode, 1);
    // Each item only has to appear somewhere in the output; some run across a line end, such as a
    // book heading followed by the start of its location line.
    const char* lines[] = {
        "Pops book\n",
        "  verdict: will not play as made\n",
        "    ✗ Pops.swf names the pop-up movie Absent.swf, which is not there\n",
        "    ✗ clash.swf is there more than once, in names that differ only in letter case\n",
        "    · CasePop.SWF is named casepop.swf on the disc (letter case differs; found all the same)\n",
        "    · Unknown.swf sends \"QORV function_nosuch\", which this viewer does not know: nothing "
        "happens\n",
        "      fscommand \"function\" \"PopUpForm@@@Present.swf@@@1@@@50@@@Here\" → opens the pop-up "
        "Present.swf\n",
        "    Good.swf (start movie): SWF 8, ActionScript 1/2, FWS, 400×300, 12 fps, 1 frame(s),",
        "Good book\n  where: ",
        "5 of 5 books checked: 1 play, 1 play with notes, 3 will not play as made\n",
    };
    for (const char* line : lines) {
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(line))) << line << "\n--- in ---\n"
                                                               << run.out.toStdString();
    }
    // Only the start of the damaged movie's line is checked, so the rest of that line may say
    // anything.
    EXPECT_TRUE(run.out.contains("Damaged.swf: damaged")) << run.out.toStdString();
}

TEST_F(CheckE2E, ExitStatusTellsWhetherEveryBookPlays) {
    QTemporaryDir empty;
    struct Case {
        QStringList arguments;
        int exitCode;
    };
    // 0 when every named book plays; 1 when a book will not play, or when one path holds no book
    // beside paths that do; 2 when nothing is found, no path is given or an option is unknown.
    const Case cases[] = {
        {{at("good")}, 0},
        {{at("good"), at("cws"), at("zws")}, 0},
        {{at("good"), at("popups")}, 1},
        {{at("good"), at("nothing-here")}, 1}, // one path names no book
        {{empty.path()}, 2},
        {{at("nothing-here")}, 2},
        {{}, 2},
        {{"--frobnicate", at("good")}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(check(c.arguments).exitCode, c.exitCode);
    }
}

// The whole tree of books, found at their depth; and nothing in it is written, not even a time stamp.
TEST_F(CheckE2E, FindsEveryBookOfATreeAndWritesNothing) {
    // Records every entry, hidden ones included, as path, size and modification time in
    // milliseconds, and sorts them so the order of the directory walk does not matter.
    const auto snapshot = [] {
        QStringList files;
        QDirIterator it(dir_->path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            files << QStringLiteral("%1 %2 %3")
                         .arg(info.filePath())
                         .arg(info.size())
                         .arg(info.lastModified().toMSecsSinceEpoch());
        }
        files.sort();
        return files;
    };
    const QStringList before = snapshot();
    // Only the tree folder, whose 100 books all play, so the status must be 0.
    const Outcome run = check({QStringLiteral("--json"), at("tree")});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject root = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_EQ(root["booksFound"].toInt(), 100);
    EXPECT_EQ(root["booksChecked"].toInt(), 100);
    EXPECT_EQ(root["schema"].toInt(), 1);
    for (const QJsonValue& b : root["books"].toArray()) {
        EXPECT_EQ(b["verdict"].toString(), "plays") << b["path"].toString().toStdString();
        // Each tree book has two movies: its start movie and its one pop-up.
        EXPECT_EQ(b["movies"].toArray().size(), 2);
    }
    // Progress goes to standard error as "[checked/found]", so the last book shows "[100/100]".
    EXPECT_TRUE(run.err.contains("[100/100]")) << run.err.toStdString();
    // The same list after the check means no entry was made, removed, resized or given a new time.
    EXPECT_EQ(snapshot(), before);
}

TEST_F(CheckE2E, KoreanReaderReadsTheVerdictInKorean) {
    // LANGUAGE and both locale variables name Korean and override the C.UTF-8 that check() sets,
    // so the verdict line must come out in Korean.
    const Outcome run =
        check({at("popups")}, {QStringLiteral("LANG=ko_KR.UTF-8"), QStringLiteral("LC_ALL=ko_KR.UTF-8"),
                               QStringLiteral("LANGUAGE=ko")});
    EXPECT_TRUE(run.out.contains(QString::fromUtf8("만든 대로 재생되지 않습니다"))) << run.out.toStdString();
}

// Played unseen without a display: a damaged movie says what the engine made of it, a whole one leaves a
// picture of its stage, in the folder asked for and not beside the book.
TEST_F(CheckE2E, PlayShowsWhatTheEngineReportedAndTheFirstPage) {
    QTemporaryDir pictures;
    // play is set so the platform is not forced to xcb; QORV_CHECK_PICTURES names the folder the
    // stage pictures must go to.
    const Outcome run =
        check({QStringLiteral("--play"), QStringLiteral("--json"), at("damaged"), at("print")},
              {QStringLiteral("QORV_CHECK_PICTURES=") + pictures.path()}, true);
    // The damaged book will not play, so the status is 1 although the print book plays with notes.
    ASSERT_EQ(run.exitCode, 1) << run.err.toStdString();
    const QHash<QString, QJsonObject> byFolder = books(run);
    const QJsonObject damaged = byFolder.value("damaged")["play"].toObject();
    // The engine's message names the movie by its full path inside the collection.
    EXPECT_TRUE(damaged["engineMessages"].toArray().contains(
        QStringLiteral("Cannot play the movie %1: the compressed movie is damaged")
            .arg(at("damaged/Damaged.swf"))))
        << run.out.toStdString();
    // A movie the engine could not read leaves no picture, so the field is an empty string.
    EXPECT_EQ(damaged["picture"].toString(), QString());
    const QJsonObject print = byFolder.value("print")["play"].toObject();
    // The picture is loaded from the path the report gives and must have the print book's 400 by
    // 300 stage size.
    const QImage picture(print["picture"].toString());
    EXPECT_EQ(picture.size(), QSize(400, 300)) << run.out.toStdString();
    EXPECT_TRUE(print["picture"].toString().startsWith(pictures.path()));
    EXPECT_EQ(print["engineMessages"].toArray(), QJsonArray());
    EXPECT_EQ(byFolder.value("print")["verdict"].toString(), "plays-with-notes");
}

// Ctrl-C while the second book plays: the check ends after it and reports the books done.
TEST_F(CheckE2E, InterruptedCheckReportsTheBooksDone) {
    // The viewer is run here directly, not through check(), because check() waits for it to end
    // and the signal has to arrive while it is running.
    QProcess viewer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    viewer.setProcessEnvironment(env);
    // With standard error as the read channel, waitForReadyRead wakes on the progress lines.
    viewer.setReadChannel(QProcess::StandardError); // the progress, as it comes
    viewer.start(QStringLiteral(QORV_VIEWER_EXE),
                 {"--check", "--play", "--json", at("good"), at("cws"), at("zws"), at("web")});
    QByteArray err;
    // Collects standard error until "[2/4]" appears, or until 60 seconds pass with no new output.
    while (!err.contains("[2/4]") && viewer.waitForReadyRead(60000)) {
        err += viewer.readAllStandardError();
    }
    ASSERT_TRUE(err.contains("[2/4]")) << err.toStdString();
    ::kill(static_cast<pid_t>(viewer.processId()), SIGINT);
    // After SIGINT the viewer must finish the book it is on, print its report and exit normally
    // with status 1, all within two minutes.
    ASSERT_TRUE(viewer.waitForFinished(120000));
    EXPECT_EQ(viewer.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(viewer.exitCode(), 1);
    const QJsonObject root = QJsonDocument::fromJson(viewer.readAllStandardOutput()).object();
    EXPECT_TRUE(root["interrupted"].toBool());
    // All four books were found, but only the two that finished are counted and listed.
    EXPECT_EQ(root["booksFound"].toInt(), 4);
    EXPECT_EQ(root["booksChecked"].toInt(), 2);
    EXPECT_EQ(root["books"].toArray().size(), 2);
}

} // namespace

// InitGoogleTest first strips its own flags from argc and argv; the QCoreApplication then exists
// for the Qt classes the tests use.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
