// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/NativePath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(NativePath, BackslashesBecomeSlashesAndCaseIsFound) {
    QTemporaryDir tmp;
    ASSERT_TRUE(QDir(tmp.path()).mkpath("Book_Page_img/Contents"));
    QFile f(tmp.path() + "/Book_Page_img/Contents/Page1.JPG");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString root = tmp.path();
    struct Case {
        QString in, out;
    };
    const Case cases[] = {
        {root + "\\Book_Page_img\\Contents\\Page1.JPG", root + "/Book_Page_img/Contents/Page1.JPG"},
        {root + "\\book_page_img\\contents\\page1.jpg", root + "/Book_Page_img/Contents/Page1.JPG"},
        // A missing component keeps its spelling and so does everything below it.
        {root + "\\book_page_img\\Missing\\a.JPG", root + "/Book_Page_img/Missing/a.JPG"},
        // A doubled separator stays doubled.
        {root + "\\book_page_img\\\\contents", root + "/Book_Page_img//Contents"},
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nativepath::toNative(c.in), c.out) << c.in.toStdString();
    }
}

// The look-up without case starts at the first component that is missing as written, wherever it lies,
// and goes on below it; links, "..", files in a folder's place and relative paths resolve as the system
// resolves them.
TEST(NativePath, CaseIsFoundBelowWhatExistsAsWritten) {
    QTemporaryDir tmp;
    const QString root = tmp.path();
    ASSERT_TRUE(QDir(root).mkpath("Book/Sub/Deeper"));
    ASSERT_TRUE(QDir(root).mkpath("Other"));
    for (const char* file : {"Book/Sub/Deeper/Page.JPG", "Book/file.txt", "Other/x.swf"}) {
        QFile f(root + "/" + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QFile::link(root + "/Other", root + "/Book/Link"));
    ASSERT_TRUE(QFile::link(root + "/nowhere", root + "/Book/Dangling"));
    struct Case {
        QString in, out;
    };
    const Case cases[] = {
        // Missing at the last, a middle and the first component below the root.
        {root + "/Book/Sub/Deeper/page.jpg", root + "/Book/Sub/Deeper/Page.JPG"},
        {root + "/Book/sub/Deeper/Page.JPG", root + "/Book/Sub/Deeper/Page.JPG"},
        {root + "/book/sub/deeper/page.jpg", root + "/Book/Sub/Deeper/Page.JPG"},
        // Through a link, and ".." below it goes where the system goes: to the link target's parent.
        {root + "/Book/link/X.SWF", root + "/Book/Link/x.swf"},
        {root + "/Book/Link/../other/x.swf", root + "/Book/Link/../Other/x.swf"},
        {root + "/Book/Sub/../sub/deeper", root + "/Book/Sub/../Sub/Deeper"},
        // A link to nothing is found by its name but nothing below it is.
        {root + "/Book/dangling/a.txt", root + "/Book/Dangling/a.txt"},
        // A file cannot hold anything.
        {root + "/Book/File.txt/sub/x", root + "/Book/file.txt/sub/x"},
        // "." and ".." are never looked up without case.
        {root + "/Book/./SUB/.", root + "/Book/./Sub/."},
        {root + "/book/../book/Sub", root + "/Book/../Book/Sub"},
    };
    // One look-up after another, and all through one Lookup, which reads each folder once for all.
    nativepath::Lookup lookup;
    for (const Case& c : cases) {
        EXPECT_EQ(nativepath::toNative(c.in), c.out) << c.in.toStdString();
        EXPECT_EQ(lookup.toNative(c.in), c.out) << c.in.toStdString();
    }

    // Relative to the current folder.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root));
    EXPECT_EQ(nativepath::toNative("book\\SUB\\deeper\\PAGE.jpg"), "Book/Sub/Deeper/Page.JPG");
    EXPECT_EQ(nativepath::toNative("Book\\Sub"), "Book/Sub");
    EXPECT_EQ(nativepath::toNative("missing\\sub"), "missing/sub");
    QDir::setCurrent(previous);
}

// Whatever a folder holds is found by its name: hidden names, names outside ASCII, special files. A path
// with a NUL in it names nothing, whatever its part before the NUL names.
TEST(NativePath, EveryKindOfEntryIsFound) {
    QTemporaryDir tmp;
    const QString root = tmp.path();
    // U+212A KELVIN SIGN folds to "k": a name in ASCII may be a name outside it without regard to case, and
    // the other way round.
    for (const QString& file : {QStringLiteral(".Hidden"), QStringLiteral("\u00dcber.TXT"),
                                QStringLiteral("\u212Aelvin.txt"), QStringLiteral("kilo")}) {
        QFile f(root + "/" + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/Pipe").constData(), 0600), 0);
    struct Case {
        QString in, out;
    };
    const Case cases[] = {
        {root + "\\.hidden", root + "/.Hidden"},
        {root + QStringLiteral("\\\u00fcBER.txt"), root + QStringLiteral("/\u00dcber.TXT")},
        {root + "\\PIPE", root + "/Pipe"},
        {root + "\\KELVIN.TXT", root + QStringLiteral("/\u212Aelvin.txt")},
        {root + QStringLiteral("\\\u212AILO"), root + "/kilo"},
        {root + QChar(0) + "\\pipe", root + QChar(0) + "/pipe"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nativepath::toNative(c.in), c.out) << c.in.toStdString();
    }
}

// Names that differ only in case (possible where case counts): always the same one, the first by code
// units, whatever order the folder lists them in.
TEST(NativePath, OfSeveralCaseVariantsTheFirstIsTaken) {
    QTemporaryDir tmp;
    const QString root = tmp.path();
    for (const char* name : {"notes", "Notes", "nOTES", "NOTES"}) {
        ASSERT_TRUE(QDir(root).mkdir(name));
    }
    EXPECT_EQ(nativepath::toNative(root + "\\NoTeS\\a.txt"), root + "/NOTES/a.txt");
    EXPECT_EQ(nativepath::toNative(root + "\\Notes\\a.txt"), root + "/Notes/a.txt");
}

TEST(NativePath, HostilePathsStayCheap) {
    // Many components: each existing prefix is looked up once, and nothing past the longest possible path.
    QString hostile;
    for (int i = 0; i < 50000; ++i) {
        hostile += "..\\";
    }
    hostile += "x";
    const QString native = nativepath::toNative(hostile);
    EXPECT_EQ(native.size(), hostile.size());
    EXPECT_TRUE(native.endsWith("../x"));
}
