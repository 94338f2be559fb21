// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/DurableFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The id of a process that has ended (ids are not reused that fast).
qint64 endedProcess() {
    QProcess p;
    p.start(QStringLiteral("true"));
    p.waitForFinished();
    return p.processId() > 0 ? p.processId() : 999999;
}

QStringList partFiles(const QString& folder) {
    QStringList parts;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) {
        if (DurableFile::isPartFileName(name)) {
            parts << name;
        }
    }
    return parts;
}

} // namespace

TEST(DurableFile, ReplacesWholeOrNotAtAllAndLeavesNoPartFile) {
    QTemporaryDir tmp;
    const QString target = tmp.filePath("note.txt");
    put(target, "old");

    {
        DurableFile file(target);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write(QByteArray("new")));
        EXPECT_EQ(readAll(target), "old"); // nothing reaches the target before the commit
        EXPECT_EQ(partFiles(tmp.path()).size(), 1);
        EXPECT_TRUE(file.commit()) << file.errorString().toStdString();
    }
    EXPECT_EQ(readAll(target), "new");

    {
        DurableFile file(target);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write(QByteArray("abandoned")));
    } // given up without a commit
    EXPECT_EQ(readAll(target), "new");
    EXPECT_TRUE(partFiles(tmp.path()).isEmpty());

    // Names that cannot be written fail without leaving anything behind.
    for (const QString& bad : {QString(), tmp.path(), tmp.filePath("no/such/folder/x.txt"),
                               tmp.filePath(QStringLiteral("a") + QChar(0) + QStringLiteral("b"))}) {
        DurableFile file(bad);
        EXPECT_FALSE(file.open() && file.write(QByteArray("x")) && file.commit()) << bad.toStdString();
        EXPECT_FALSE(file.errorString().isEmpty());
    }
    EXPECT_TRUE(partFiles(tmp.path()).isEmpty());
}

// A link in the target's place is replaced, never written through: a movie's note name cannot reach the
// file the link points at.
TEST(DurableFile, ReplacesALinkInsteadOfWritingThroughIt) {
    QTemporaryDir tmp;
    put(tmp.filePath("elsewhere.txt"), "keep");
    ASSERT_TRUE(QFile::link(tmp.filePath("elsewhere.txt"), tmp.filePath("note.txt")));
    DurableFile file(tmp.filePath("note.txt"));
    ASSERT_TRUE(file.open() && file.write(QByteArray("new")) && file.commit());
    EXPECT_EQ(readAll(tmp.filePath("elsewhere.txt")), "keep");
    EXPECT_FALSE(QFileInfo(tmp.filePath("note.txt")).isSymLink());
    EXPECT_EQ(readAll(tmp.filePath("note.txt")), "new");
}

// Part files of processes that died are cleared away by the next write into their folder; those of running
// processes and every file that only looks similar stay.
TEST(DurableFile, NextWriteRemovesLeftoversOfEndedProcesses) {
    QTemporaryDir tmp;
    const QString dead = QString::number(endedProcess());
    struct Case {
        QString name;
        bool removed;
    } cases[] = {
        {".qorv-" + dead + "-0.part", true},
        {".qorv-" + dead + "-17.part", true},
        {".qorv-1-3.part", false}, // process 1 always runs
        {".qorv-" + QString::number(QCoreApplication::applicationPid()) + "-99.part", false}, // ours
        {"qorv-" + dead + "-0.part", false},
        {".qorv-" + dead + "-0.part.txt", false},
        {".qorv-x-0.part", false},
        {"note.txt.AbCdEf", false},
    };
    for (const Case& c : cases) {
        put(tmp.filePath(c.name), "left");
    }
    DurableFile file(tmp.filePath("note.txt"));
    ASSERT_TRUE(file.open() && file.write(QByteArray("n")) && file.commit());
    for (const Case& c : cases) {
        EXPECT_EQ(QFile::exists(tmp.filePath(c.name)), !c.removed) << c.name.toStdString();
    }
}
