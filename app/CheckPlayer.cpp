// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CheckPlayer.h"

#include "app/StartUp.h"
#include "check/CheckRun.h"
#include "core/DebugOutput.h"
#include "platform/Platform.h"
#include "player/RufflePlayer.h"
#include "player/movie/SwfFile.h"
#include "player/page/PlayerWebProfile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <cstdio>

namespace checkplayer {

namespace {

// This marks the child's stderr lines: playOne writes problems with it, and playBook keeps only
// the lines that start with it.
const QString kPrefix = QStringLiteral("[check] ");

// Where the pictures go: never beside the book.
QString pictureFolder() {
    // Worked out once per process: QORV_CHECK_PICTURES when set, otherwise a temp folder named
    // after this process's id, created with mkpath.
    static const QString folder = [] {
        QString named = qEnvironmentVariable("QORV_CHECK_PICTURES");
        if (named.isEmpty()) {
            named = QDir::temp().filePath(
                QStringLiteral("qorv-check-%1").arg(QCoreApplication::applicationPid()));
        }
        QDir().mkpath(named);
        return named;
    }();
    return folder;
}

// Offscreen only when neither the X nor the Wayland display variable is set.
bool needsOffscreen() {
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

void playBook(bookcheck::BookReport& book) {
    QString start;
    // When several movies have the "start" role and a path, the last one is played.
    for (const bookcheck::MovieReport& m : book.movies) {
        if (m.role == QLatin1String("start") &&
            !m.path.isEmpty()) { // a damaged one too: what does the engine say?
            start = m.path;
        }
    }
    if (start.isEmpty()) {
        return;
    }
    book.played = true;
    // The executable's base name plus its path's hash as 8 hex digits, so books with the same name
    // in different folders write different files.
    const QString picture = QDir(pictureFolder())
                                .filePath(QStringLiteral("%1-%2.png")
                                              .arg(QFileInfo(book.executablePath).completeBaseName())
                                              .arg(qHash(book.executablePath), 8, 16, QLatin1Char('0')));
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QORV_TRACE"), QStringLiteral("1"));
    env.insert(QStringLiteral("QORV_OFFLINE"), QStringLiteral("1")); // a check does not go on the web
    if (needsOffscreen()) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    // Standard output is discarded; only standard error is read, once the child has ended.
    child.setStandardOutputFile(QProcess::nullDevice());
    // The child is this same executable, with "--check-play MOVIE PICTURE", which is handled by
    // playOne.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--check-play"), start, picture});
    // The wait is kStartMs + kPlayMs + 20000 = 54000 ms; after that the child is killed, reaped,
    // and the report says so.
    if (!child.waitForFinished(kStartMs + kPlayMs + 20000)) {
        child.kill();
        child.waitForFinished();
        book.engineMessages << QCoreApplication::translate("BookCheck", "the player did not finish: stopped");
    }
    const QStringList lines = QString::fromUtf8(child.readAllStandardError()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // Prefixed lines are trimmed and kept if they are not empty and not repeated, while the
        // report holds fewer than kMaxMessages messages, counting any note already added.
        if (line.startsWith(kPrefix) && book.engineMessages.size() < kMaxMessages) {
            const QString message = line.mid(kPrefix.size()).trimmed();
            if (!message.isEmpty() && !book.engineMessages.contains(message)) {
                book.engineMessages << message;
            }
        }
    }
    if (checkrun::stopRequested()) {
        return; // Ctrl-C reached the player too: its end says nothing of the book
    }
    // Exit code 3 means the movie never started; a problem (code 4) has already been added through
    // its prefixed line.
    if (child.exitStatus() == QProcess::CrashExit) {
        book.engineMessages << QCoreApplication::translate("BookCheck", "the player crashed");
    } else if (child.exitCode() == 3) {
        book.engineMessages << QCoreApplication::translate("BookCheck", "the movie never started");
    }
    // A picture is attached only if the child wrote the file.
    if (QFileInfo(picture).isFile()) {
        book.picture = picture;
    }
}

int playOne(int argc, char** argv) {
    // With the movie or the picture argument missing, the exit status is 2.
    if (argc < 4) {
        return 2;
    }
    const QString movie = QString::fromLocal8Bit(argv[2]);
    const QString picture = QString::fromLocal8Bit(argv[3]);
    startup::quietLogging();
    PlayerWebProfile::prepareApplication(platform::hasGraphicsCard());
    QApplication app(argc, argv);
    startup::installTranslations(app);
    const std::unique_ptr<DebugOutput> debug = platform::makeDebugOutput();
    RufflePlayer player(*debug);
    player.setTraceLabel(QStringLiteral("check"), false);
    // An empty handler: a book's commands reach the player and nothing is done with them.
    player.setFSCommandHandler([](const QString&, const QString&) {}); // the book's commands are not run
    // The stage's own size, as the book's window would give it.
    QFile file(movie);
    // Only the first MiB is read for the stage size; a file that cannot be opened gives a default
    // SwfFile.
    const movie::SwfFile swf =
        file.open(QIODevice::ReadOnly) ? movie::readSwf(file.read(qint64(1024) * 1024)) : movie::SwfFile{};
    // Each side outside 1 to 4000 falls back on its own, so a stage of 1024x0 becomes 1024x600.
    player.resize(swf.stageWidth > 0 && swf.stageWidth <= 4000 ? swf.stageWidth : 800,
                  swf.stageHeight > 0 && swf.stageHeight <= 4000 ? swf.stageHeight : 600);
    player.show();
    // The exit status stays 3 unless the movie starts within kStartMs, when movieStarted stops
    // this timer.
    int status = 3;
    QTimer never;
    never.setSingleShot(true);
    QObject::connect(&never, &QTimer::timeout, &app, [] { QCoreApplication::exit(3); });
    // The problem is printed with the prefix for playBook to collect, and the loop ends with 4.
    QObject::connect(&player, &RufflePlayer::problemShown, &app, [&](const QString& text) {
        std::fprintf(stderr, "%s%s\n", kPrefix.toUtf8().constData(), text.toUtf8().constData());
        status = 4;
        QCoreApplication::exit(4);
    });
    QObject::connect(&player, &RufflePlayer::movieStarted, &app, [&] {
        never.stop();
        // The benchmark's one-frame reference sets the time to 0.
        const int playMs = qEnvironmentVariableIsSet("QORV_CHECK_PLAY_MS")
                               ? qEnvironmentVariableIntValue("QORV_CHECK_PLAY_MS")
                               : kPlayMs;
        // A negative QORV_CHECK_PLAY_MS counts as 0; then the player's widget is grabbed and saved
        // as PNG, ending with 0 when it was saved and 5 when not.
        QTimer::singleShot(std::max(playMs, 0), &app, [&] {
            status = player.grab().save(picture, "PNG") ? 0 : 5;
            QCoreApplication::exit(status);
        });
    });
    never.start(kStartMs);
    // Once the loop runs: a movie refused at once must be able to end it.
    QTimer::singleShot(0, &player, [&player, movie] { player.Movie(movie); });
    // The status returned is the code given to QCoreApplication::exit by whichever handler ended
    // the loop.
    return QApplication::exec();
}

} // namespace checkplayer
