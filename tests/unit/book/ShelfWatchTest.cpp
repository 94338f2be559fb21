// SPDX-License-Identifier: GPL-3.0-or-later
#include "book/ShelfWatch.h"
#include "book/ShelfLook.h"
#include "unit/book/ShelfFixture.h"
#include "unit/fakes/EventLoopWait.h"
#include "unit/fakes/QStringPrinting.h"

#include <QThread>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>

// The shelf's looks at its drives run off the window's thread: a drive that does not answer holds the
// watch's thread, never the thread that asks, and the books come back as they are found.
using namespace shelftest;

namespace {

// Drives whose table does not answer until it is let go, as a dead network mount or a drive spinning up.
// It lets go by itself after a minute, so that a test whose own thread it held ends (and fails).
class StuckDrives : public Drives {
public:
    explicit StuckDrives(FakeDrives& table) : table_(table) {}
    std::optional<QString> firstRemovableRoot() override { return table_.firstRemovableRoot(); }
    QStringList removableRoots() override {
        std::unique_lock<std::mutex> lock(mutex_);
        ++entered_;
        if (!wake_.wait_for(lock, std::chrono::minutes(1), [&] { return released_; })) {
            timedOut_ = true;
        }
        return table_.removableRoots();
    }
    void release() {
        const std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        wake_.notify_all();
    }
    int entered() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return entered_;
    }
    bool timedOut() {
        const std::lock_guard<std::mutex> lock(mutex_);
        return timedOut_;
    }

private:
    FakeDrives& table_;
    std::mutex mutex_;
    std::condition_variable wake_;
    int entered_ = 0;
    bool released_ = false;
    bool timedOut_ = false;
};

} // namespace

// While the drive does not answer, the asking thread goes on: its timers run, more requests return and
// are merged into one look; once the drive answers, the whole shelf comes.
TEST(ShelfWatch, ADriveThatDoesNotAnswerHoldsOnlyTheWatchsThread) {
    ShelfFixture f;
    f.book("stick", "Story", QStringLiteral("이야기"));
    f.plugIn("stick");
    auto drives = std::make_shared<StuckDrives>(f.drives);
    ShelfWatch watch(drives, f.pictures());
    QList<Bookshelf::Book> found;
    int reports = 0;
    bool complete = false;
    QObject::connect(&watch, &ShelfWatch::found, [&](const QList<Bookshelf::Book>& books, bool done) {
        found = books;
        complete = done;
        ++reports;
    });

    watch.request({}, true);
    ASSERT_TRUE(testwait::waitFor([&] { return drives->entered() == 1; }));
    bool timerRan = false;
    QTimer::singleShot(20, [&] { timerRan = true; });
    EXPECT_TRUE(testwait::waitFor([&] { return timerRan; }));
    for (int i = 0; i < 5; ++i) {
        watch.request({}, false);
    }
    EXPECT_TRUE(watch.looking());
    EXPECT_EQ(reports, 0);

    drives->release();
    ASSERT_TRUE(testwait::waitFor([&] { return complete && !watch.looking(); }));
    EXPECT_EQ(titles(found), QStringList{QStringLiteral("이야기")});
    // The five requests made meanwhile were one more look, which found nothing new to show.
    EXPECT_EQ(drives->entered(), 3); // the look and the state of the first request, the state of the next
    EXPECT_FALSE(drives->timedOut());
}

// A watch that goes while its drive does not answer leaves its thread behind without waiting for it; the
// drive answering later reports to nobody, and what the thread used lives until it ends.
TEST(ShelfWatch, GoesWithoutWaitingForAStuckDrive) {
    ShelfFixture f;
    f.plugIn("stick");
    auto drives = std::make_shared<StuckDrives>(f.drives);
    const std::weak_ptr<StuckDrives> kept = drives;
    int reports = 0;
    {
        ShelfWatch watch(drives, f.pictures());
        QObject::connect(&watch, &ShelfWatch::found, [&] { ++reports; });
        watch.request({}, true);
        ASSERT_TRUE(testwait::waitFor([&] { return drives->entered() == 1; }));
    }
    EXPECT_FALSE(drives->timedOut());
    drives->release();
    drives.reset();
    EXPECT_TRUE(testwait::waitFor([&] { return kept.expired(); }));
    EXPECT_EQ(reports, 0);
}

// A look reports the whole shelf after each drive and each book: first every book as the list has it
// (its listed title, not looked at), then one more looked at each time, in the shelf's order, so a path
// that never answers holds back only the books after it.
TEST(ShelfWatch, ALookReportsEachBookAsItIsLookedAt) {
    ShelfFixture f;
    const QString home = f.book("home", "Home", QStringLiteral("집 책"));
    f.book("stick", "Story", QStringLiteral("이야기"));
    f.plugIn("stick");
    {
        Bookshelf shelf = f.shelf();
        ASSERT_TRUE(shelf.remember(home));
    }
    // What the list says of the book, before its page variables are read again.
    writeFile(f.root() + "/home/Home_Page_img/Page_var.txt", "&title=Renamed&");
    Bookshelf shelf = f.shelf();
    shelf.load();
    ShelfLook look(f.pictures(), f.drives);
    QStringList transcript;
    const QList<Bookshelf::Book> books = look.books(shelf.listed(), [&](const QList<Bookshelf::Book>& so) {
        QStringList line;
        for (const Bookshelf::Book& b : so) {
            line << b.title + (b.looked ? "" : "?");
        }
        transcript << line.join(", ");
    });
    EXPECT_EQ(transcript, (QStringList{QStringLiteral("Story?, 집 책?"), QStringLiteral("이야기, 집 책?"),
                                       QStringLiteral("이야기, Renamed")}));
    EXPECT_EQ(titles(books), (QStringList{QStringLiteral("이야기"), "Renamed"}));
}

// Each book is prepared for the window on the watch's thread, and the last report is the shelf as
// Bookshelf::books() gives it.
TEST(ShelfWatch, BooksArePreparedOnTheWatchsThread) {
    ShelfFixture f;
    const QString home = f.book("home", "Home", QStringLiteral("집 책"));
    const QString gone = f.root() + "/old/Gone.exe";
    f.book("stick", "Story", QStringLiteral("이야기"));
    f.plugIn("stick");
    {
        Bookshelf shelf = f.shelf();
        ASSERT_TRUE(shelf.remember(gone));
        ASSERT_TRUE(shelf.remember(home));
    }
    Bookshelf shelf = f.shelf();
    shelf.load();
    ASSERT_EQ(shelf.listed().size(), 2);

    std::atomic<bool> preparedHere{false};
    const Qt::HANDLE testThread = QThread::currentThreadId();
    ShelfWatch watch(std::make_shared<FakeDrives>(f.drives), f.pictures(), [&](const Bookshelf::Book& book) {
        preparedHere = preparedHere || QThread::currentThreadId() == testThread;
        return QVariant(book.title);
    });
    QList<QList<Bookshelf::Book>> reports;
    bool complete = false;
    QObject::connect(&watch, &ShelfWatch::found, [&](const QList<Bookshelf::Book>& books, bool done) {
        reports << books;
        complete = done;
    });
    watch.request(shelf.listed(), true);
    ASSERT_TRUE(testwait::waitFor([&] { return complete; }));

    EXPECT_FALSE(preparedHere.load());
    const QList<Bookshelf::Book> last = reports.last();
    EXPECT_EQ(titles(last), titles(shelf.books()));
    for (const Bookshelf::Book& book : last) {
        EXPECT_TRUE(book.looked);
        EXPECT_EQ(book.shown.toString(), book.title);
    }
    for (const QList<Bookshelf::Book>& report : reports) {
        EXPECT_EQ(report.size(), 3); // no report leaves a book of the list out
    }
}
