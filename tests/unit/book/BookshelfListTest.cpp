// SPDX-License-Identifier: GPL-3.0-or-later
#include "book/Bookshelf.h"
#include "unit/book/ShelfFixture.h"
#include "unit/fakes/QStringPrinting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The list of books opened before, as it is written and read back: bounded whatever a book's title holds,
// left alone when it cannot be read, and shared by viewers that run at once.
using namespace shelftest;

namespace {

QString repeated(const QString& piece, int times) {
    QString out;
    out.reserve(piece.size() * times);
    for (int i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

QStringList paths(const QList<Bookshelf::Listed>& listed) {
    QStringList out;
    for (const Bookshelf::Listed& l : listed) {
        out << l.path;
    }
    return out;
}

// A file that even root cannot open for reading: a sysfs attribute without a read side.
QString unopenableFile() {
    for (const char* candidate :
         {"/sys/bus/pci/rescan", "/sys/class/zram-control/hot_remove", "/sys/kernel/mm/ksm/run_never"}) {
        QFile file(QString::fromLatin1(candidate));
        if (QFileInfo(file.fileName()).isFile() && !file.open(QIODevice::ReadOnly)) {
            return file.fileName();
        }
    }
    return {};
}

} // namespace

// A long title is shortened when the book goes on the list, never the list dropped: the next start reads
// every book back. Lists an older viewer wrote with whole titles are read and shortened too.
TEST(BookshelfList, TitlesAreShortenedAndTheListReadsBack) {
    const struct {
        const char* name;
        QString title;
        QString shown;
    } cases[] = {
        {"short", QStringLiteral("짧은 제목"), QStringLiteral("짧은 제목")},
        {"exactly the bound", repeated("a", Bookshelf::kMaxTitleChars),
         repeated("a", Bookshelf::kMaxTitleChars)},
        {"10 MB of text", repeated("x", 10 * 1000 * 1000),
         repeated("x", Bookshelf::kMaxTitleChars - 1) + "…"},
        {"Korean", repeated(QStringLiteral("책"), 5000),
         repeated(QStringLiteral("책"), Bookshelf::kMaxTitleChars - 1) + "…"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShelfFixture f;
        const QString other = f.book("home", "Other", QStringLiteral("다른 책"));
        const QString big = f.book("home", "Big", c.title);
        {
            Bookshelf shelf = f.shelf();
            shelf.load();
            ASSERT_TRUE(shelf.remember(other));
            ASSERT_TRUE(shelf.remember(big));
        }
        EXPECT_LE(QFileInfo(f.list()).size(), Bookshelf::kMaxListBytes);
        Bookshelf again = f.shelf();
        EXPECT_EQ(again.load(), QString());
        EXPECT_FALSE(QFile::exists(f.list() + ".damaged"));
        ASSERT_EQ(again.listed().size(), 2);
        EXPECT_EQ(again.listed()[0].title, c.shown);
        EXPECT_EQ(titles(again.books()), (QStringList{c.shown, QStringLiteral("다른 책")}));
    }

    // A list of 12 MB, as an older viewer left it with a book's whole title in it, and a title whose cut
    // falls inside a character of two UTF-16 units.
    ShelfFixture f;
    const QString home = f.book("home", "Home");
    const QString emoji = QString::fromUtf8("\xF0\x9F\x93\x96");
    writeFile(f.list(), "{\"books\": [{\"path\": \"/media/a/Big.exe\", \"title\": \"" +
                            QByteArray(12 * 1000 * 1000, 'y') +
                            "\"}, {\"path\": \"/media/a/Pairs.exe\", \"title\": \"" +
                            ("ab" + repeated(emoji, 300)).toUtf8() + "\"}, {\"path\": \"" + home.toUtf8() +
                            "\"}]}");
    Bookshelf shelf = f.shelf();
    EXPECT_EQ(shelf.load(), QString());
    EXPECT_EQ(paths(shelf.listed()), (QStringList{"/media/a/Big.exe", "/media/a/Pairs.exe", home}));
    EXPECT_EQ(shelf.listed()[0].title, repeated("y", Bookshelf::kMaxTitleChars - 1) + "…");
    EXPECT_EQ(shelf.listed()[1].title, "ab" + repeated(emoji, 98) + "…");
}

// However long the paths, the list written stays within what is read back: a path longer than a path can
// be does not go on it, and a full list of long paths loses its oldest books rather than the whole list.
TEST(BookshelfList, PathsAreBoundedAndAFullListStaysReadable) {
    ShelfFixture f;
    Bookshelf shelf = f.shelf();
    shelf.load();
    const QString home = f.book("home", "Home");
    ASSERT_TRUE(shelf.remember(home));
    EXPECT_FALSE(shelf.remember("/media/" + repeated("d", Bookshelf::kMaxPathBytes) + "/Book.exe"));
    EXPECT_EQ(paths(shelf.listed()), QStringList{home});

    // Control characters take six bytes each in the list: 50 such paths of 4000 bytes are 1.2 MB.
    for (int i = 0; i < Bookshelf::kMaxListed; ++i) {
        const QString name = QString::number(i) + repeated(QString(QChar(1)), 200);
        QString path = "/m";
        while (path.size() < 4000 - name.size()) {
            path += "/" + repeated(QString(QChar(1)), 200);
        }
        ASSERT_TRUE(shelf.remember(path + "/" + name + ".exe"));
    }
    EXPECT_LE(QFileInfo(f.list()).size(), Bookshelf::kMaxListBytes);
    Bookshelf again = f.shelf();
    EXPECT_EQ(again.load(), QString());
    EXPECT_GT(again.listed().size(), 30);
    EXPECT_LT(again.listed().size(), Bookshelf::kMaxListed);
    EXPECT_TRUE(again.listed()[0].path.contains(QString::number(Bookshelf::kMaxListed - 1) + QChar(1)));
}

// A list that cannot be opened or read is not set aside and never written over: the shelf shows the
// books on the drives and the book opened now, and the list is as it was.
TEST(BookshelfList, AListThatCannotBeReadIsLeftAsItIs) {
    const QString unopenable = unopenableFile();
    const struct {
        const char* name;
        std::function<bool(const QString& list)> make; // false: not on this machine or as this user
    } cases[] = {
        {"a folder", [](const QString& list) { return QDir().mkpath(list + "/inside"); }},
        {"a link to a file root cannot read",
         [&](const QString& list) { return !unopenable.isEmpty() && QFile::link(unopenable, list); }},
        {"a link to a file whose reading fails (EIO)",
         [](const QString& list) { return QFile::link("/proc/self/mem", list); }},
        {"a link to a drive not mounted",
         [](const QString& list) { return QFile::link("/nonexistent-drive/shelf.json", list); }},
        {"a file without read permission",
         [](const QString& list) {
             writeFile(list, "{\"books\": []}");
             return ::geteuid() != 0 && QFile::setPermissions(list, QFileDevice::WriteOwner);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShelfFixture f;
        QDir().mkpath(QFileInfo(f.list()).absolutePath());
        if (!c.make(f.list())) {
            std::cout << "skipped here: " << c.name << "\n";
            continue;
        }
        const QFileInfo before(f.list());
        f.book("stick", "OnStick", QStringLiteral("꽂힌 책"));
        f.plugIn("stick");
        Bookshelf shelf = f.shelf();
        EXPECT_EQ(shelf.load(), QString());
        EXPECT_FALSE(shelf.canRead());
        EXPECT_FALSE(QFile::exists(f.list() + ".damaged"));
        EXPECT_FALSE(shelf.remember(f.book("home", "Opened", QStringLiteral("연 책"))));
        EXPECT_EQ(titles(shelf.books()), (QStringList{QStringLiteral("꽂힌 책"), QStringLiteral("연 책")}));
        EXPECT_FALSE(shelf.clear());
        const QFileInfo after(f.list());
        EXPECT_EQ(after.isDir(), before.isDir());
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.symLinkTarget(), before.symLinkTarget());
        EXPECT_EQ(after.size(), before.size());
        if (!after.isSymLink() && after.isFile()) {
            // So that the folder can be removed; never through a link, which would change the file it names.
            QFile::setPermissions(f.list(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
    }
}

// Two viewers on one list, each changing it from what it read at its start: every change is made to the
// list as it is when written, so neither takes away what the other did.
TEST(BookshelfList, TwoViewersKeepEachOthersChanges) {
    enum class Op { Remember, Forget, Clear };
    const struct {
        const char* name;
        Op first;  // made by viewer a, with book X
        Op second; // then by viewer b, with book Y
        QStringList after;
    } cases[] = {
        {"each opens a book", Op::Remember, Op::Remember, {"Y", "X", "Z"}},
        {"one takes a book off, the other opens one", Op::Forget, Op::Remember, {"Y"}},
        {"one opens a book, the other clears what it shows", Op::Remember, Op::Clear, {"X"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShelfFixture f;
        const QString x = f.book("home", "X");
        const QString y = f.book("home", "Y");
        const QString z = f.book("home", "Z");
        {
            Bookshelf start = f.shelf();
            ASSERT_TRUE(start.remember(z));
        }
        Bookshelf a = f.shelf();
        Bookshelf b = f.shelf();
        a.load();
        b.load();
        const auto apply = [](Bookshelf& shelf, Op op, const QString& book, const QString& listed) {
            switch (op) {
            case Op::Remember:
                return shelf.remember(book);
            case Op::Forget:
                return shelf.forget(listed);
            case Op::Clear:
                return shelf.clear();
            }
            return false;
        };
        ASSERT_TRUE(apply(a, c.first, x, z));
        ASSERT_TRUE(apply(b, c.second, y, z));
        Bookshelf after = f.shelf();
        after.load();
        EXPECT_EQ(titles(after.books()), c.after);
        EXPECT_EQ(titles(b.books()), c.after); // the one that wrote last shows what it wrote
    }
}

// Viewers writing at the same moment wait for each other's lock: none of their books is lost.
TEST(BookshelfList, WritesAtTheSameMomentLoseNoBook) {
    ShelfFixture f;
    constexpr int kViewers = 6;
    constexpr int kBooksEach = 5;
    QStringList all;
    for (int v = 0; v < kViewers; ++v) {
        for (int b = 0; b < kBooksEach; ++b) {
            all << QDir::cleanPath(f.root() + QStringLiteral("/v%1/B%2.exe").arg(v).arg(b));
        }
    }
    std::vector<std::thread> viewers;
    std::atomic<int> failed{0};
    for (int v = 0; v < kViewers; ++v) {
        viewers.emplace_back([&, v] {
            FakeDrives none;
            Bookshelf shelf(f.list(), f.pictures(), none);
            shelf.load();
            for (int b = 0; b < kBooksEach; ++b) {
                if (!shelf.remember(all[v * kBooksEach + b])) {
                    ++failed;
                }
            }
        });
    }
    for (std::thread& t : viewers) {
        t.join();
    }
    EXPECT_EQ(failed.load(), 0);
    Bookshelf after = f.shelf();
    after.load();
    QStringList listed = paths(after.listed());
    listed.sort();
    all.sort();
    EXPECT_EQ(listed, all);
    EXPECT_FALSE(QFile::exists(f.list() + ".lock"));
}
