// SPDX-License-Identifier: GPL-3.0-or-later
#include "Desktop.h"
#include "ShelfBooks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

// The shelf's list through the real viewer: a book with a title of megabytes, a list that cannot be
// opened, and two viewers opening books at once; each time the list keeps the reader's books.
using namespace desktop;
using namespace desktop::shelfbooks;

namespace {

const QString kShelfTitle = QStringLiteral("Bookshelf - QORV EBook Viewer");

QString listFile(const Shelf& shelf) {
    return shelf.config() + "/qorv/shelf.json";
}

// A file that even root cannot open for reading: a sysfs attribute without a read side. As another user,
// a file without read permission does.
QString unopenable(const Shelf& shelf) {
    if (::geteuid() != 0) {
        const QString file = shelf.root() + "/unreadable.json";
        Shelf::writeFile(file, "{\"books\": []}");
        QFile::setPermissions(file, QFileDevice::WriteOwner);
        return file;
    }
    for (const char* candidate : {"/sys/bus/pci/rescan", "/sys/class/zram-control/hot_remove"}) {
        QFile file(QString::fromLatin1(candidate));
        if (QFileInfo(file.fileName()).isFile() && !file.open(QIODevice::ReadOnly)) {
            return file.fileName();
        }
    }
    return {};
}

// Opens a book from the shelf through "Open another book…" and the file dialog, as a reader would.
bool openOther(Shelf& shelf, const QString& movie) {
    const QString window = shelf.window(kShelfTitle);
    if (window.isEmpty()) {
        return false;
    }
    Shelf::key(window, "Tab");
    Shelf::key(window, "Return");
    return Shelf::saveAs(shelf.activeWindow("Open a book"), movie);
}

} // namespace

// A book whose page variables hold a title of 10 MB goes on the list with its title shortened: the list
// stays small, and the next start lists every book, the list read whole and not set aside.
TEST(BookshelfE2E, ABookWithAHugeTitleKeepsTheList) {
    if (!windowManagerRuns()) {
        GTEST_SKIP() << "no window manager on the display";
    }
    qputenv("QT_LOGGING_RULES", "qorv.shelf.debug=true");
    Shelf shelf;
    shelf.setLanguage("C.UTF-8");
    const QString folder = shelf.root() + "/books";
    writeDiscBook(folder + "/one", "First", "First Book", closingBook("first-ready"));
    writeDiscBook(folder + "/two", "Second", "Second Book", closingBook("second-ready"));
    writeShelfList(shelf, {folder + "/one/First.exe", folder + "/two/Second.exe"});
    const QString huge(10 * 1000 * 1000, QLatin1Char('T'));
    writeDiscBook(folder + "/huge", "Huge", huge, closingBook("huge-ready"));

    ASSERT_TRUE(shelf.start(mainLine("huge-ready", ""), {folder + "/huge/Huge.swf"}))
        << shelf.log().toStdString();
    shelf.stop();
    EXPECT_LE(QFileInfo(listFile(shelf)).size(), 64 * 1024);
    const QByteArray list = Shelf::readFile(listFile(shelf));
    for (const char* book : {"/huge/Huge.exe", "/one/First.exe", "/two/Second.exe"}) {
        EXPECT_TRUE(list.contains(folder.toUtf8() + book)) << book;
    }

    shelf.forgetLog();
    ASSERT_TRUE(shelf.launch());
    EXPECT_TRUE(shelf.waitLine(shelfLine("shelf shows 3 books"), kStartMs)) << shelf.log().toStdString();
    const QString shortened = QString(199, QLatin1Char('T')) + QChar(0x2026);
    EXPECT_TRUE(shelf.waitLine(bookLine(shortened, folder + "/huge", "none", "ready"), 0))
        << shelf.log().left(4000).toStdString();
    for (const char* title : {"First Book", "Second Book"}) {
        EXPECT_FALSE(shelf.waitLineStartingWith(shelfLine("shelf book: ") + title, 0).isEmpty()) << title;
    }
    EXPECT_FALSE(QFile::exists(listFile(shelf) + ".damaged"));
    const QString window = shelf.window(kShelfTitle);
    ASSERT_FALSE(window.isEmpty());
    Shelf::key(window, "Escape");
    EXPECT_TRUE(shelf.finished(kStepMs));
    EXPECT_EQ(shelf.exitCode(), 0);
}

// A list that cannot be opened (a link to a file root cannot read) is neither set aside nor written over:
// the shelf says why and shows what it can, and a book opened leaves the list as it was.
TEST(BookshelfE2E, AListThatCannotBeOpenedIsLeftAsItIs) {
    if (!windowManagerRuns()) {
        GTEST_SKIP() << "no window manager on the display";
    }
    qputenv("QT_LOGGING_RULES", "qorv.shelf.debug=true");
    Shelf shelf;
    shelf.setLanguage("C.UTF-8");
    const QString target = unopenable(shelf);
    if (target.isEmpty()) {
        GTEST_SKIP() << "no file here that cannot be opened for reading";
    }
    QDir().mkpath(shelf.config() + "/qorv");
    ASSERT_TRUE(QFile::link(target, listFile(shelf)));

    ASSERT_TRUE(shelf.launch());
    EXPECT_TRUE(shelf.waitLine(shelfLine("shelf shows 0 books"), kStartMs)) << shelf.log().toStdString();
    EXPECT_FALSE(
        shelf.waitLineStartingWith(shelfLine("The list of books " + listFile(shelf) + " cannot be read ("), 0)
            .isEmpty())
        << shelf.log().toStdString();
    const QString window = shelf.window(kShelfTitle);
    ASSERT_FALSE(window.isEmpty());
    Shelf::key(window, "Escape");
    ASSERT_TRUE(shelf.finished(kStepMs));

    const QString folder = shelf.root() + "/books";
    writeDiscBook(folder, "Named", "Named Book", closingBook("named-ready"));
    shelf.forgetLog();
    ASSERT_TRUE(shelf.start(mainLine("named-ready", ""), {folder + "/Named.swf"}));
    EXPECT_FALSE(
        shelf.waitLineStartingWith(shelfLine("The list of books " + listFile(shelf) + " cannot be read ("), 0)
            .isEmpty())
        << shelf.log().toStdString();
    shelf.stop();
    const QFileInfo list(listFile(shelf));
    EXPECT_TRUE(list.isSymLink());
    EXPECT_EQ(list.symLinkTarget(), target);
    EXPECT_FALSE(QFileInfo::exists(listFile(shelf) + ".damaged"));
}

// Two viewers on one list, both started with their shelves open, each opening another book: both books
// are on the list after, beside the one that was there.
TEST(BookshelfE2E, TwoViewersOpeningBooksAtOnceKeepBoth) {
    if (!windowManagerRuns()) {
        GTEST_SKIP() << "no window manager on the display";
    }
    qputenv("QT_LOGGING_RULES", "qorv.shelf.debug=true;qorv.dialogs.debug=true");
    Shelf one;
    Shelf two;
    one.setLanguage("C.UTF-8");
    two.setLanguage("C.UTF-8");
    const QString folder = one.root() + "/books";
    writeDiscBook(folder + "/x", "Xbook", "X Book", closingBook("x-ready"));
    writeDiscBook(folder + "/y", "Ybook", "Y Book", closingBook("y-ready"));
    writeDiscBook(folder + "/z", "Zbook", "Z Book", closingBook("z-ready"));
    writeShelfList(one, {folder + "/z/Zbook.exe"});
    const QStringList sameList{"env", "XDG_CONFIG_HOME=" + one.config()};

    ASSERT_TRUE(one.launch());
    ASSERT_TRUE(two.launch({}, sameList));
    EXPECT_TRUE(one.waitLine(shelfLine("shelf shows 1 books"), kStartMs)) << one.log().toStdString();
    EXPECT_TRUE(two.waitLine(shelfLine("shelf shows 1 books"), kStartMs)) << two.log().toStdString();

    // One book after the other, each once the other viewer's window is up: a key pressed while another
    // window comes up may go to that one. The second viewer read the list before the first wrote it.
    ASSERT_TRUE(openOther(one, folder + "/x/Xbook.swf")) << one.log().toStdString();
    EXPECT_TRUE(one.waitLine(mainLine("x-ready", ""), kStartMs)) << one.log().toStdString();
    ASSERT_FALSE(one.window("X Book").isEmpty());
    ASSERT_TRUE(openOther(two, folder + "/y/Ybook.swf")) << two.log().toStdString();
    EXPECT_TRUE(two.waitLine(mainLine("y-ready", ""), kStartMs)) << two.log().toStdString();
    one.stop();
    two.stop();

    const QByteArray list = Shelf::readFile(listFile(one));
    for (const char* book : {"/x/Xbook.exe", "/y/Ybook.exe", "/z/Zbook.exe"}) {
        EXPECT_TRUE(list.contains(folder.toUtf8() + book)) << book << "\n" << list.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(listFile(one) + ".lock"));
}
