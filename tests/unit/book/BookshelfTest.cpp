// SPDX-License-Identifier: GPL-3.0-or-later
#include "book/Bookshelf.h"
#include "unit/book/ShelfFixture.h"
#include "unit/fakes/QStringPrinting.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace shelftest;

// The books on the drives plugged in come first (those opened before by when, then the rest by title),
// then the other books opened before, the last first; a book whose movie is gone stays, greyed.
TEST(Bookshelf, DrivesFirstThenTheBooksOpenedBefore) {
    ShelfFixture f;
    const QString onStickOpened = f.book("stick", "Opened", QStringLiteral("열어 본 책"));
    f.book("stick/more", "Zebra");
    f.book("stick", "Apple");
    const QString atHome = f.book("home", "Home", QStringLiteral("집 책 A%26B"));
    const QString gone = f.book("old", "Gone", QStringLiteral("없어진 책"));
    f.plugIn("stick");
    {
        Bookshelf shelf = f.shelf();
        ASSERT_TRUE(shelf.remember(gone));
        ASSERT_TRUE(shelf.remember(onStickOpened));
        ASSERT_TRUE(shelf.remember(atHome));
    }
    QDir(f.root() + "/old").removeRecursively();

    Bookshelf shelf = f.shelf();
    EXPECT_EQ(shelf.load(), QString());
    const QList<Bookshelf::Book> books = shelf.books();
    EXPECT_EQ(titles(books),
              (QStringList{QStringLiteral("열어 본 책"), "Apple", "Zebra", QStringLiteral("집 책 A&B"),
                           QStringLiteral("없어진 책 (greyed)")}));
    EXPECT_TRUE(books[0].onDrive && books[0].openedBefore);
    EXPECT_TRUE(books[1].onDrive && !books[1].openedBefore);
    EXPECT_EQ(books[3].folder, QDir::toNativeSeparators(f.root() + "/home"));
    EXPECT_FALSE(books[3].onDrive);
}

// A stick pulled while the shelf is open greys out its books; put back, they are there again.
TEST(Bookshelf, PulledSticksBooksGreyOutAndComeBack) {
    ShelfFixture f;
    f.book("stick", "Story", QStringLiteral("이야기"));
    f.plugIn("stick");
    Bookshelf shelf = f.shelf();
    shelf.load();
    const QString before = shelf.state();
    EXPECT_EQ(titles(shelf.books()), QStringList{QStringLiteral("이야기")});

    f.pull("stick");
    EXPECT_NE(shelf.state(), before);
    EXPECT_EQ(titles(shelf.books()), QStringList{"Story (greyed)"});

    f.book("stick", "Story", QStringLiteral("이야기"));
    f.plugIn("stick");
    EXPECT_EQ(shelf.state(), before);
    EXPECT_EQ(titles(shelf.books()), QStringList{QStringLiteral("이야기")});
}

// A list that is not one is set aside and the shelf starts empty; a whole one reads back in its order.
TEST(Bookshelf, ADamagedListIsSetAside) {
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"not JSON", "{\"books\": [ {\"path\": \"/a\""},
        {"an array", "[]"},
        {"books not a list", "{\"books\": 3}"},
        {"a path that is no text", "{\"books\": [{\"path\": 7}]}"},
        {"an empty path", "{\"books\": [{\"path\": \"\"}]}"},
        {"empty", ""},
        {"bytes", QByteArray("\xff\xfe\x00\x01", 4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ShelfFixture f;
        writeFile(f.list(), c.bytes);
        Bookshelf shelf = f.shelf();
        EXPECT_EQ(shelf.load(), f.list() + ".damaged");
        EXPECT_FALSE(QFile::exists(f.list()));
        EXPECT_EQ(QFile(f.list() + ".damaged").size(), c.bytes.size());
        EXPECT_TRUE(shelf.books().isEmpty());
        // The next book opened starts a new list.
        ASSERT_TRUE(shelf.remember(f.book("home", "New")));
        Bookshelf again = f.shelf();
        EXPECT_EQ(again.load(), QString());
        EXPECT_EQ(titles(again.books()), QStringList{"New"});
    }
}

// The picture shown: the page as the reader left it, else the first page image, else none; taking a book
// off the list takes its picture too.
TEST(Bookshelf, PicturesOfABook) {
    ShelfFixture f;
    const QString book = f.book("home", "Pics");
    writeFile(f.root() + "/home/Pics_Page_img/b.png", "x");
    writeFile(f.root() + "/home/Pics_Page_img/CONTENTS/02.jpg", "x");
    writeFile(f.root() + "/home/Pics_Page_img/CONTENTS/01.PNG", "x");
    Bookshelf shelf = f.shelf();
    ASSERT_TRUE(shelf.remember(book));
    Bookshelf::Book shown = shelf.books().value(0);
    EXPECT_EQ(shown.pictureKind, Bookshelf::Picture::FirstPage);
    EXPECT_EQ(shown.picture, f.root() + "/home/Pics_Page_img/CONTENTS/01.PNG");

    ASSERT_TRUE(shelf.savePicture(book, "png bytes"));
    shown = shelf.books().value(0);
    EXPECT_EQ(shown.pictureKind, Bookshelf::Picture::Left);
    EXPECT_EQ(shown.picture, shelf.pictureFile(book));

    ASSERT_TRUE(shelf.forget(book));
    EXPECT_TRUE(shelf.books().isEmpty());
    EXPECT_FALSE(QFile::exists(shelf.pictureFile(book)));

    EXPECT_EQ(Bookshelf::firstPageImage(f.book("bare", "Bare")), QString());
}
