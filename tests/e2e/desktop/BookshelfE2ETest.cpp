// SPDX-License-Identifier: GPL-3.0-or-later
#include "Desktop.h"
#include "ShelfBooks.h"
#include "unit/fakes/EventLoopWait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

// The viewer started without a book, as the installed viewer is: its shelf lists the books on the sticks
// plugged in and the books opened before, and opens the one the reader picks.
using namespace desktop;
using namespace desktop::shelfbooks;

namespace {

const QColor kPageImage{0xD0, 0x20, 0xC0};

bool near(const QColor& a, const QColor& b, int tolerance = 24) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The middle of the picture of the shelf's item, in the shelf window, from the line it logs for it.
QPoint pictureOfItem(Shelf& shelf, int item) {
    const QString line = shelf.waitLineStartingWith(shelfLine(QStringLiteral("shelf item %1 at ").arg(item)));
    const QRegularExpressionMatch m = QRegularExpression(R"(at (\d+),(\d+) (\d+)x(\d+):)").match(line);
    if (!m.hasMatch()) {
        return {};
    }
    return {m.captured(1).toInt() + m.captured(3).toInt() / 2, m.captured(2).toInt() + 72};
}

QColor colourAt(const QString& window, const QPoint& at) {
    const QImage image = grab(window);
    return image.valid(at) ? image.pixelColor(at) : QColor();
}

} // namespace

// A stick with a book, plugged in before the viewer starts: the shelf lists the book with its Korean title
// and its page image; Enter opens it as if it had been named on the command line. Closed on a page, the
// book comes back first on the next start, with the picture of that page; the stick pulled, it greys out,
// and plugged in again it comes back.
TEST(BookshelfE2E, ABookOnAStickIsOpenedAndComesBackAsItWasLeft) {
    if (!windowManagerRuns()) {
        GTEST_SKIP() << "no window manager on the display";
    }
    if (::geteuid() != 0 || QStandardPaths::findExecutable("losetup").isEmpty() ||
        QStandardPaths::findExecutable("nsenter").isEmpty()) {
        GTEST_SKIP() << "a stick is mounted only as root with losetup and nsenter";
    }
    qputenv("QT_LOGGING_RULES", "qorv.shelf.debug=true");
    Shelf shelf;
    shelf.setLanguage("ko_KR.UTF-8");
    const QString title = QStringLiteral("한글 이야기책");
    const QString content = shelf.root() + "/content";
    writeDiscBook(content, "Story", title, closingBook("story-ready"), kPageImage);
    // The viewer in a mount namespace of its own, where the image is mounted as a stick is.
    const Stick plugged = makeStick(shelf, 16, content);
    ASSERT_FALSE(plugged.image.isEmpty());
    const QString& stick = plugged.mountPoint;
    const QStringList stickPlugged = plugged.wrapper();
    const QString shelfTitle = QStringLiteral("책장 - QORV EBook Viewer");

    ASSERT_TRUE(shelf.launch({}, stickPlugged));
    EXPECT_TRUE(shelf.waitLine(bookLine(title, stick, "page", "ready"), kStartMs))
        << shelf.log().toStdString();
    QString window = shelf.window(shelfTitle);
    ASSERT_FALSE(window.isEmpty());
    EXPECT_TRUE(near(colourAt(window, pictureOfItem(shelf, 0)), kPageImage));
    screenshot("shelf-stick-ko");

    Shelf::key(window, "Return");
    ASSERT_TRUE(shelf.waitLine(mainLine("story-ready", ""), kStartMs)) << shelf.log().toStdString();
    const QString book = shelf.window(title);
    ASSERT_FALSE(book.isEmpty());
    ASSERT_TRUE(painted(book));
    Shelf::click(book);
    ASSERT_TRUE(Shelf::answer(shelf.activeWindow("Story")));
    ASSERT_TRUE(shelf.finished(kStepMs));
    const QString kept = shelf.waitLineStartingWith(shelfLine("shelf picture kept: "), 0)
                             .mid(shelfLine("shelf picture kept: ").size());
    const QImage left(kept);
    ASSERT_FALSE(left.isNull()) << shelf.log().toStdString();
    EXPECT_TRUE(near(left.pixelColor(left.width() / 2, left.height() / 2), kStepBackground, 8));
    // Mounted through the namespace alone, the stick goes with the viewer; wait for the loop device to
    // be let go before it is mounted again.
    EXPECT_TRUE(testwait::waitFor([&] { return run("losetup", {"-j", plugged.image}).isEmpty(); }, kStepMs));

    shelf.forgetLog();
    ASSERT_TRUE(shelf.launch({}, stickPlugged));
    EXPECT_TRUE(shelf.waitLine(bookLine(title, stick, "left", "ready"), kStartMs))
        << shelf.log().toStdString();
    window = shelf.window(shelfTitle);
    ASSERT_FALSE(window.isEmpty());
    EXPECT_TRUE(near(colourAt(window, pictureOfItem(shelf, 0)), kStepBackground));
    screenshot("shelf-left-ko");

    // Pulled: the mount goes in the viewer's own namespace.
    shelf.forgetLog();
    QElapsedTimer pulled;
    pulled.start();
    ASSERT_TRUE(plugged.pullFrom(shelf.pid()));
    EXPECT_TRUE(shelf.waitLine(bookLine(title, stick, "left", "greyed"), kStepMs))
        << shelf.log().toStdString();
    EXPECT_LT(pulled.elapsed(), 2000);
    screenshot("shelf-pulled-ko");

    // Plugged in again while the shelf is open: the book can be opened again.
    shelf.forgetLog();
    ASSERT_TRUE(plugged.plugInto(shelf.pid()));
    EXPECT_TRUE(shelf.waitLine(bookLine(title, stick, "left", "ready"), kStepMs))
        << shelf.log().toStdString();
    Shelf::key(window, "Escape");
    EXPECT_TRUE(shelf.finished(kStepMs));
    EXPECT_EQ(shelf.exitCode(), 0);
}

// A list that does not read is set aside, whole, and the shelf starts empty; the first book opened by its
// path starts a new list.
TEST(BookshelfE2E, ADamagedListIsSetAsideAndTheShelfStartsEmpty) {
    if (!windowManagerRuns()) {
        GTEST_SKIP() << "no window manager on the display";
    }
    qputenv("QT_LOGGING_RULES", "qorv.shelf.debug=true");
    Shelf shelf;
    shelf.setLanguage("C.UTF-8");
    const QByteArray damaged = "{\"books\": [{\"path\": \"/media/a/Bo";
    Shelf::writeFile(shelf.config() + "/qorv/shelf.json", damaged);
    ASSERT_TRUE(shelf.launch());
    EXPECT_TRUE(shelf.waitLine(shelfLine("shelf shows 0 books"), kStartMs)) << shelf.log().toStdString();
    const QString window = shelf.window("Bookshelf - QORV EBook Viewer");
    ASSERT_FALSE(window.isEmpty());
    EXPECT_EQ(Shelf::readFile(shelf.config() + "/qorv/shelf.json.damaged"), damaged);
    EXPECT_FALSE(QFile::exists(shelf.config() + "/qorv/shelf.json"));
    screenshot("shelf-empty-en");
    Shelf::key(window, "Escape");
    ASSERT_TRUE(shelf.finished(kStepMs));

    const QString folder = shelf.root() + "/books";
    writeDiscBook(folder, "Named", "Named Book", closingBook("named-ready"));
    ASSERT_TRUE(shelf.start(mainLine("named-ready", ""), {folder + "/Named.swf"}));
    shelf.stop();
    EXPECT_TRUE(
        Shelf::readFile(shelf.config() + "/qorv/shelf.json").contains(folder.toUtf8() + "/Named.exe"));
}

// The keyboard alone: Tab to "Open another book…", which opens the file dialog, Escape back, Shift+Tab
// to the list, an arrow to the second book and Enter opens it.
TEST(BookshelfE2E, TheKeyboardAloneReachesEveryBookAndTheFileDialog) {
    if (!windowManagerRuns()) {
        GTEST_SKIP() << "no window manager on the display";
    }
    qputenv("QT_LOGGING_RULES", "qorv.shelf.debug=true;qorv.dialogs.debug=true");
    Shelf shelf;
    shelf.setLanguage("C.UTF-8");
    const QString folder = shelf.root() + "/books";
    writeDiscBook(folder + "/one", "First", "First Book", closingBook("first-ready"));
    writeDiscBook(folder + "/two", "Second", "Second Book", closingBook("second-ready"));
    writeShelfList(shelf, {folder + "/one/First.exe", folder + "/two/Second.exe"});
    ASSERT_TRUE(shelf.launch());
    EXPECT_TRUE(shelf.waitLine(shelfLine("shelf shows 2 books"), kStartMs)) << shelf.log().toStdString();
    const QString window = shelf.window("Bookshelf - QORV EBook Viewer");
    ASSERT_FALSE(window.isEmpty());
    screenshot("shelf-two-en");

    Shelf::key(window, "Tab");
    Shelf::key(window, "Return");
    const QString dialog = shelf.activeWindow("Open a book");
    ASSERT_FALSE(dialog.isEmpty()) << shelf.log().toStdString();
    ASSERT_TRUE(Shelf::dismiss(dialog));
    Shelf::key(window, "shift+Tab");
    Shelf::key(window, "Right");
    Shelf::key(window, "Return");
    EXPECT_TRUE(shelf.waitLine(mainLine("second-ready", ""), kStartMs)) << shelf.log().toStdString();
    EXPECT_FALSE(shelf.log().contains(mainLine("first-ready", "")));
}

// A book whose page variables never answer (a pipe with no writer, which blocks whoever opens it, as a
// dead network mount does): the shelf shows the books before it, keeps that one as the list has it, opens
// the file dialog and closes on Escape, and the viewer ends at once with its look still stuck.
TEST(BookshelfE2E, ABookThatNeverAnswersLeavesTheShelfUsable) {
    if (!windowManagerRuns()) {
        GTEST_SKIP() << "no window manager on the display";
    }
    qputenv("QT_LOGGING_RULES", "qorv.shelf.debug=true;qorv.dialogs.debug=true");
    Shelf shelf;
    shelf.setLanguage("C.UTF-8");
    const QString folder = shelf.root() + "/books";
    writeDiscBook(folder + "/one", "First", "First Book", closingBook("first-ready"));
    writeDiscBook(folder + "/stuck", "Stuck", "Stuck Book", closingBook("stuck-ready"));
    const QString variables = folder + "/stuck/Stuck_Page_img/Page_var.txt";
    ASSERT_TRUE(QFile::remove(variables));
    ASSERT_EQ(::mkfifo(variables.toLocal8Bit().constData(), 0600), 0);
    writeShelfList(shelf, {folder + "/one/First.exe", folder + "/stuck/Stuck.exe"});

    ASSERT_TRUE(shelf.launch());
    EXPECT_TRUE(shelf.waitLine(bookLine("First Book", folder + "/one", "none", "ready"), kStartMs))
        << shelf.log().toStdString();
    EXPECT_TRUE(shelf.waitLine(bookLine("Stuck", folder + "/stuck", "none", "looking"), 0))
        << shelf.log().toStdString();
    const QString window = shelf.window("Bookshelf - QORV EBook Viewer");
    ASSERT_FALSE(window.isEmpty());
    screenshot("shelf-stuck-en");
    Shelf::key(window, "Tab");
    Shelf::key(window, "Return");
    const QString dialog = shelf.activeWindow("Open a book");
    ASSERT_FALSE(dialog.isEmpty()) << shelf.log().toStdString();
    ASSERT_TRUE(Shelf::dismiss(dialog));
    EXPECT_FALSE(shelf.log().contains(shelfLine("shelf shows ")));

    QElapsedTimer closing;
    closing.start();
    Shelf::key(window, "Escape");
    EXPECT_TRUE(shelf.finished(kStepMs)) << shelf.log().toStdString();
    EXPECT_EQ(shelf.exitCode(), 0);
    std::cout << "closed with a stuck look in " << closing.elapsed() << " ms\n";
}

// A book listed on a mount that never answers (a FUSE mount whose server never replies, in the viewer's own
// mount namespace): the books before it are shown, it stays as the list has it, the window answers, and
// the viewer ends at once with its thread stuck there.
TEST(BookshelfE2E, ABookOnADeadMountLeavesTheShelfUsable) {
    if (!windowManagerRuns()) {
        GTEST_SKIP() << "no window manager on the display";
    }
    if (::geteuid() != 0 || !QFileInfo::exists("/dev/fuse") ||
        QStandardPaths::findExecutable("unshare").isEmpty()) {
        GTEST_SKIP() << "a dead mount is made only as root with /dev/fuse and unshare";
    }
    qputenv("QT_LOGGING_RULES", "qorv.shelf.debug=true;qorv.dialogs.debug=true");
    Shelf shelf;
    shelf.setLanguage("C.UTF-8");
    const QString folder = shelf.root() + "/books";
    const QString dead = shelf.root() + "/dead";
    QDir().mkpath(dead);
    writeDiscBook(folder + "/one", "First", "First Book", closingBook("first-ready"));
    writeShelfList(shelf, {folder + "/one/First.exe", dead + "/Gone.exe"});
    // The viewer holds the mount's connection (descriptor 3) and never reads it: every look in it waits.
    const QStringList deadMount{
        "unshare",
        "-m",
        "--propagation",
        "private",
        "sh",
        "-c",
        "exec 3<>/dev/fuse && mount -t fuse -o fd=3,rootmode=40000,user_id=0,group_id=0 qorvdead \"$0\" && "
        "exec \"$@\"",
        dead};

    ASSERT_TRUE(shelf.launch({}, deadMount));
    EXPECT_TRUE(shelf.waitLine(bookLine("First Book", folder + "/one", "none", "ready"), kStartMs))
        << shelf.log().toStdString();
    EXPECT_TRUE(shelf.waitLine(bookLine("Gone", dead, "none", "looking"), 0)) << shelf.log().toStdString();
    const QString window = shelf.window("Bookshelf - QORV EBook Viewer");
    ASSERT_FALSE(window.isEmpty());
    Shelf::key(window, "Tab");
    Shelf::key(window, "Return");
    const QString dialog = shelf.activeWindow("Open a book");
    ASSERT_FALSE(dialog.isEmpty()) << shelf.log().toStdString();
    ASSERT_TRUE(Shelf::dismiss(dialog));
    EXPECT_FALSE(shelf.log().contains(shelfLine("shelf shows ")));

    QElapsedTimer closing;
    closing.start();
    Shelf::key(window, "Escape");
    EXPECT_TRUE(shelf.finished(kStepMs)) << shelf.log().toStdString();
    EXPECT_EQ(shelf.exitCode(), 0);
    std::cout << "closed with a look stuck on a dead mount in " << closing.elapsed() << " ms\n";
}
