// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/storage/SharedObjects.h"
#include "player/storage/SolFile.h"

#include "unit/fakes/TmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes v as two big-endian bytes, so 0x1234 gives 0x12 then 0x34.
QByteArray u16(int v) {
    QByteArray bytes(2, '\0');
    bytes[0] = char(v >> 8);
    bytes[1] = char(v & 0xFF);
    return bytes;
}
// Writes four big-endian bytes, the high half first.
QByteArray u32(quint32 v) {
    return u16(int(v >> 16)) + u16(int(v & 0xFFFF));
}
// An AMF0 name is its UTF-8 byte count in two bytes, then the bytes, so "page" becomes 00 04
// followed by page.
QByteArray name(const QByteArray& utf8) {
    return u16(int(utf8.size())) + utf8;
}

// A .sol file as the player writes one: the header, then each member, its AMF0 value and a zero byte.
QByteArray sol(const QByteArray& objectName, const QList<std::pair<QByteArray, QByteArray>>& members) {
    // body is everything after the six-byte head. Its first bytes are fixed, followed by the
    // object's name and four zero bytes.
    QByteArray body = QByteArray("TCSO\x00\x04\x00\x00\x00\x00", 10) + name(objectName) + u32(0);
    for (const auto& [key, value] : members) {
        body += name(key) + value + QByteArray(1, '\0');
    }
    // The length field counts only body, so a whole file is body.size() + 6 bytes.
    return QByteArray("\x00\xBF", 2) + u32(quint32(body.size())) + body;
}

// An empty name followed by the AMF0 object-end marker closes an object or an ECMA array.
const QByteArray kObjectEnd("\x00\x00\x09", 3);
QByteArray number(double) {
    return QByteArray(1, '\x00') + QByteArray(8, '\x40');
}
QByteArray string(const QByteArray& utf8) {
    return QByteArray(1, '\x02') + name(utf8);
}

// Every kind of value a book keeps, nested.
QByteArray everyKind() {
    const QByteArray object =
        QByteArray(1, '\x03') + name("page") + number(12) + name("note") + string("한글 메모") + kObjectEnd;
    // A strict array of three values: a number, a string and the object above.
    const QByteArray array = QByteArray(1, '\x0A') + u32(3) + number(1) + string("b") + object;
    // An ECMA array with one member, named 0, holding a boolean.
    const QByteArray ecma =
        QByteArray(1, '\x08') + u32(1) + name("0") + QByteArray("\x01\x01", 2) + kObjectEnd;
    // The members cover number, boolean, string, object, strict and ECMA arrays, null, undefined,
    // date and long string, the last with a four-byte length.
    return sol("progress", {{"n", number(3.5)},
                            {"yes", QByteArray("\x01\x01", 2)},
                            {"text", string("안녕하세요")},
                            {"nested", object},
                            {"list", array},
                            {"ecma", ecma},
                            {"none", QByteArray(1, '\x05')},
                            {"undef", QByteArray(1, '\x06')},
                            {"when", QByteArray(1, '\x0B') + QByteArray(10, '\x41')},
                            {"long", QByteArray(1, '\x0C') + u32(3) + "abc"}});
}

// Wraps one number in depth objects, each holding the next under the name a. 200 levels must pass
// and 1000 must fail, so the depth limit lies between them.
QByteArray nested(int depth) {
    QByteArray value = number(1);
    for (int i = 0; i < depth; ++i) {
        value = QByteArray(1, '\x03') + name("a") + value + kObjectEnd;
    }
    return sol("deep", {{"a", value}});
}

QByteArray readBytes(const QString& path) {
    QFile file(path);
    // A missing file reads as <missing>, so it never equals the zero-byte case's empty content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    // The parent folder is made first, as the store's own folder does not exist yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(SolFile, WholeFilesAreWellFormedAndNoDamagedOneIs) {
    const QByteArray good = everyKind();
    ASSERT_TRUE(solfile::isWellFormed(good));
    EXPECT_TRUE(solfile::isWellFormed(sol("empty", {})));
    EXPECT_TRUE(solfile::isWellFormed(nested(200)));

    // Cut anywhere, the file is damaged.
    for (qsizetype size = 0; size < good.size(); ++size) {
        // Every prefix, from zero bytes to one byte short of the end, must be refused.
        EXPECT_FALSE(solfile::isWellFormed(good.left(size))) << size;
    }
    QByteArray wrongMagic = good;
    wrongMagic[1] = 'X';
    QByteArray lengthOffByOne = good;
    // The correct field is size - 6, so size - 5 claims one byte more than the file has.
    lengthOffByOne.replace(2, 4, u32(quint32(good.size() - 5)));
    QByteArray hugeLength = good;
    hugeLength.replace(2, 4, u32(0xFFFFFFFF));
    // A zero byte past the end also fails, because the length must match exactly.
    QByteArray trailing = good + QByteArray(1, '\0');
    const struct {
        const char* what;
        QByteArray bytes;
    } damaged[] = {
        {"wrong magic", wrongMagic},
        {"length off by one", lengthOffByOne},
        {"huge length field", hugeLength},
        {"a byte after the end", trailing},
        {"huge string length", sol("x", {{"s", QByteArray(1, '\x02') + u16(0xFFFF) + "ab"}})},
        {"huge array count", sol("x", {{"a", QByteArray(1, '\x0A') + u32(0xFFFFFFFF) + number(1)}})},
        {"huge long string", sol("x", {{"l", QByteArray(1, '\x0C') + u32(0xFFFFFFF0) + "ab"}})},
        {"unknown marker", sol("x", {{"m", QByteArray(1, '\x42')}})},
        {"object without its end", sol("x", {{"o", QByteArray(1, '\x03') + name("a") + number(1)}})},
        {"nesting too deep", nested(1000)},
        {"zero bytes", QByteArray()},
    };
    for (const auto& [what, bytes] : damaged) {
        EXPECT_FALSE(solfile::isWellFormed(bytes)) << what;
    }
}

TEST(SharedObjects, AnObjectLiesAtThePathItWasStoredUnderInsideTheBook) {
    const struct {
        const char* playerName;
        const char* path; // "" for none
    } cases[] = {
        // The movie's own path (the default), relative to the book wherever it is mounted.
        {"localhost/media/reader/BOOK/Book.swf/progress", "Book.swf/progress"},
        {"localhost/media/reader/BOOK/Book_Page_img/p2.swf/quiz", "Book_Page_img/p2.swf/quiz"},
        // localPath "/": one object for every movie of the book.
        {"localhost//progress", "progress"},
        {"localhost//#notes/2012/a", "#notes/2012/a"},
        {"localhost//한글이름", "한글이름"},
        // Characters some file systems refuse are spelled out.
        {"localhost//a:b*c", "a%3Ab%2Ac"},
        {"localhost//50%", "50%25"},
        // A movie outside the book keeps its whole path, apart from the book's.
        {"localhost/tmp/rec/x.swf/so", "(outside the book)/tmp/rec/x.swf/so"},
        // Names no file may have.
        {"localhost//..", ""},
        {"localhost//a/../b", ""},
        {"localhost//a//b", ""},
        {"localhost//", ""},
        {"no host", ""},
    };
    for (const auto& c : cases) {
        // Each player name is localhost followed by the object's path, and under the book folder
        // that prefix is cut off. value_or turns an unusable name into the empty string the table
        // writes for none.
        const auto path = sharedobjects::objectPath(QString::fromUtf8(c.playerName), "/media/reader/BOOK");
        EXPECT_EQ(path.value_or(QString()), QString::fromUtf8(c.path)) << c.playerName;
    }
    // The book's folder given with a trailing slash.
    EXPECT_EQ(sharedobjects::objectPath("localhost/media/reader/BOOK/Book.swf/x", "/media/reader/BOOK/"),
              QString("Book.swf/x"));
}

// The folder is chosen by the start movie's content, not its place. The same bytes at two mounts
// share a folder, different bytes get another, and each name begins with Book-.
TEST(SharedObjects, ABookIsKnownByItsStartMovieWhereverItIsMounted) {
    QTemporaryDir tmp;
    writeBytes(tmp.filePath("media/a/Book.swf"), "FWS movie one");
    writeBytes(tmp.filePath("mnt/stick/Book.swf"), "FWS movie one");
    writeBytes(tmp.filePath("media/b/Book.swf"), "FWS movie two");
    const QString data = tmp.filePath("data");
    const QString first = sharedobjects::bookFolder(data, tmp.filePath("media/a/Book.swf"));
    EXPECT_TRUE(first.startsWith(data + "/Book-")) << first.toStdString();
    EXPECT_EQ(sharedobjects::bookFolder(data, tmp.filePath("mnt/stick/Book.swf")), first);
    EXPECT_NE(sharedobjects::bookFolder(data, tmp.filePath("media/b/Book.swf")), first);
}

TEST(SharedObjects, WrittenObjectsReadBackAndTheLimitRefusesAFlushWhole) {
    QTemporaryDir tmp;
    // 4096 is the byte limit for all of this book's objects together.
    const sharedobjects::Store store(tmp.filePath("book"), 4096);
    const QByteArray progress = everyKind();
    ASSERT_TRUE(store.write("Book.swf/progress", progress));
    EXPECT_EQ(store.read("Book.swf/progress"), progress);
    EXPECT_EQ(store.read("Book.swf/missing"), std::nullopt);

    // Past the limit, counting the other objects but not the one replaced: false, the old file stays.
    const QByteArray big = sol("big", {{"s", QByteArray(1, '\x0C') + u32(4000) + QByteArray(4000, 'x')}});
    EXPECT_FALSE(store.write("big", big));
    EXPECT_FALSE(QFile::exists(tmp.filePath("book/big.sol")));
    const QByteArray smaller = sol("progress", {{"n", number(1)}});
    // This smaller progress fits because the copy it replaces is not counted.
    EXPECT_TRUE(store.write("Book.swf/progress", smaller));
    EXPECT_EQ(store.read("Book.swf/progress"), smaller);
    // Only whole files are written.
    EXPECT_FALSE(store.write("Book.swf/progress", smaller.left(20)));
    EXPECT_EQ(store.read("Book.swf/progress"), smaller);
    // After the failed writes, no other file, hidden ones included, is left beside progress.sol.
    EXPECT_EQ(QDir(tmp.filePath("book/Book.swf")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"progress.sol"});
}

TEST(SharedObjects, ADamagedFileReadsAsNoObjectAndIsSetAside) {
    QByteArray hugeLength = everyKind();
    hugeLength.replace(2, 4, u32(0xFFFFFFF0));
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"truncated", everyKind().left(40)},
        {"zero bytes", QByteArray()},
        {"wrong header", "PK\x03\x04 not a shared object"},
        {"huge length field", hugeLength},
        {"larger than any book keeps", QByteArray(5000, 'x')},
    };
    // Each case gets a fresh folder, so one case's set-aside file cannot affect the next.
    for (const auto& [what, bytes] : cases) {
        QTemporaryDir tmp;
        const sharedobjects::Store store(tmp.filePath("book"), 4096);
        writeBytes(tmp.filePath("book/progress.sol"), bytes);
        EXPECT_EQ(store.read("progress"), std::nullopt) << what;
        // Reading moves the bad file to progress.sol.damaged with its bytes unchanged.
        EXPECT_FALSE(QFile::exists(tmp.filePath("book/progress.sol"))) << what;
        EXPECT_EQ(readBytes(tmp.filePath("book/progress.sol.damaged")), bytes) << what;
        // The next flush writes a new file beside the one set aside.
        EXPECT_TRUE(store.write("progress", everyKind())) << what;
        EXPECT_EQ(store.read("progress"), everyKind()) << what;
    }
}

TEST(SharedObjects, AFullOrReadOnlyMediumFailsTheFlushAndKeepsWhatWasSaved) {
    QTemporaryDir tmp;
    const QString data = tmp.filePath("data");
    // A 64 KB tmpfs is mounted over data so the medium can be filled and made read-only. Where it
    // cannot be mounted, the test is skipped with the reason.
    TmpfsMount tmpfs(data, "64k");
    if (!tmpfs.mounted()) {
        GTEST_SKIP() << tmpfs.skipReason().toStdString();
    }
    const sharedobjects::Store store(data + "/book");
    const QByteArray saved = everyKind();
    ASSERT_TRUE(store.write("progress", saved));
    ASSERT_TRUE(tmpfs.fill());
    // A 20000-byte long string cannot fit once the medium is full, and the failed write must leave
    // the earlier file readable.
    const QByteArray larger =
        sol("progress", {{"s", QByteArray(1, '\x0C') + u32(20000) + QByteArray(20000, 'y')}});
    EXPECT_FALSE(store.write("progress", larger));
    EXPECT_EQ(store.read("progress"), saved);
    ASSERT_TRUE(tmpfs.makeReadOnly());
    // Even an empty object fails on a read-only medium, and saved still reads back.
    EXPECT_FALSE(store.write("progress", sol("progress", {})));
    EXPECT_EQ(store.read("progress"), saved);
}
