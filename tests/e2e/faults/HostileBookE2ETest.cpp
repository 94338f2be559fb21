// SPDX-License-Identifier: GPL-3.0-or-later
// A hostile book run in the real main window with the real player: a movie that opens pop-ups or starts
// programs in a loop gets no more than the bounds allow, one debug line says what was refused, and the
// window stays in the reader's hands.

#include "PlayerFixtures.h"
#include "app/QORVViewerMainFormUnit.h"
#include "platform/linux/LinuxEnvironment.h"
#include "popup/QORVViewerChildFormunit.h"
#include "services/files/ProgramStarts.h"
#include "services/movies/MovieCommands.h"
#include "tools/swf/SwfWriter.h"
#include "unit/fakes/EventLoopWait.h"
#include "unit/fakes/FakePlatform.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kLoop = 1000;

// Sends "start", then kLoop times the command with args, then "done".
std::vector<std::uint8_t> loopMovie(const std::string& command, const std::string& args) {
    swf::SwfWriter movie(swf::Stage{400, 300, 24.0, 8});
    swf::Actions frame;
    frame.push({"i", 0}).setVariable();
    frame.fscommand("start", "");
    const swf::Label loop = frame.newLabel();
    const swf::Label done = frame.newLabel();
    frame.bind(loop);
    frame.push("i").getVariable().push(kLoop).less2().not_().if_(done);
    frame.fscommand(command, args);
    frame.push({"i", "i"}).getVariable().increment().setVariable();
    frame.jump(loop);
    frame.bind(done);
    frame.fscommand("done", "").stop();
    movie.doAction(frame);
    movie.showFrame();
    return movie.finish();
}

struct Book {
    explicit Book(const std::vector<std::uint8_t>& movie) {
        playerfixtures::save(movie, dir.filePath(QStringLiteral("QORVViewer.swf")));
        QDir(dir.path()).mkpath(QStringLiteral("QORVViewer_Page_img"));
        QFile vars(dir.filePath(QStringLiteral("QORVViewer_Page_img/Page_var.txt")));
        vars.open(QIODevice::WriteOnly);
        vars.write("&title=Hostile&\r\n&width=400&\r\n&height=300&\r\n");
    }
    QString exe() const { return dir.filePath(QStringLiteral("QORVViewer")); }
    QTemporaryDir dir;
};

const QString kDone = QStringLiteral("[TPlayerForm::FlashPlayerFSCommand] COMMAND: done   ARGS: ");

} // namespace

// "PopUpForm" a thousand times in one frame: the pop-ups that exist stay at the bound, the refusals are said
// once, and the window goes on handling its commands.
TEST(HostileBookE2E, PopUpFormInALoopOpensNoMoreThanTheBound) {
    Book book(loopMovie("function", "PopUpForm@@@p.swf"));
    playerfixtures::save(playerfixtures::quietMovie(), book.dir.filePath(QStringLiteral("p.swf")));
    EchoingDebugOutput debug;
    LinuxEnvironment environment(book.exe(), {});
    TPlayerForm form(environment, debug);
    form.show();
    ASSERT_TRUE(testwait::waitFor([&] { return debug.lines.contains(kDone); }, 120000));

    const QString refused = QStringLiteral("PopUpForm refused: %1 pop-up windows are open already")
                                .arg(MovieCommands::maxOpenPopups);
    EXPECT_EQ(form.findChildren<TChildForm*>().size(), MovieCommands::maxOpenPopups);
    EXPECT_EQ(debug.lines.count(refused), 1);
    // Once the reader closes one, the movie may open one again.
    form.findChildren<TChildForm*>().first()->close();
    ASSERT_TRUE(testwait::waitFor(
        [&] { return form.findChildren<TChildForm*>().size() == MovieCommands::maxOpenPopups - 1; }, 10000));
    form.FlashPlayerFSCommand(QStringLiteral("function"), QStringLiteral("PopUpForm@@@p.swf"));
    EXPECT_EQ(form.findChildren<TChildForm*>().size(), MovieCommands::maxOpenPopups);
}

// "function_show" a thousand times in one frame, naming a program of the book: the program runs the burst
// and then one time per interval, however fast the movie asks.
TEST(HostileBookE2E, ProgramStartsInALoopAreRateLimited) {
    Book book(loopMovie("QORV", "function_show@@@count.sh@@@x"));
    const QString counter = book.dir.filePath(QStringLiteral("started.txt"));
    {
        QFile script(book.dir.filePath(QStringLiteral("count.sh")));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho started >> '%1'\n").arg(counter).toUtf8());
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    auto started = [&] {
        QFile f(counter);
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
    };
    EchoingDebugOutput debug;
    LinuxEnvironment environment(book.exe(), {});
    TPlayerForm form(environment, debug);
    QElapsedTimer clock;
    form.show();
    const QString start = QStringLiteral("[TPlayerForm::FlashPlayerFSCommand] COMMAND: start   ARGS: ");
    ASSERT_TRUE(testwait::waitFor([&] { return debug.lines.contains(start); }, 120000));
    clock.start();
    ASSERT_TRUE(testwait::waitFor([&] { return debug.lines.contains(kDone); }, 120000));
    ASSERT_TRUE(testwait::waitFor([&] { return started() >= ProgramStarts::burst; }, 20000))
        << "started " << started();
    const qint64 elapsed = clock.elapsed();
    // No condition tells that every started program has written its line; half a second is plenty for a
    // shell script, and a late line could only make the count smaller.
    testwait::wait(500);
    EXPECT_LE(started(), ProgramStarts::burst + elapsed / ProgramStarts::intervalMs + 1) << elapsed << " ms";
    const qsizetype refusals = debug.lines.filter(QStringLiteral("Program start refused")).size();
    EXPECT_GE(refusals, 1);
    EXPECT_LE(refusals, 1 + elapsed / ProgramStarts::intervalMs);
}
