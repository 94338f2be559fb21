// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/notes/TextNotes.h"

#include "unit/fakes/FakeDialogs.h"
#include "unit/fakes/FakeDrives.h"
#include "unit/fakes/FakeFlashPlayer.h"
#include "unit/fakes/TmpfsMount.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// When the file cannot be opened this returns "<missing>", so a file that was never written fails
// any comparison with real note bytes.
QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(NotesFullDisk, FullMediumAnswersFailAndKeepsOldNote) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString stick = tmp.filePath("stick");
    // Mounts a small tmpfs on the stick folder. Where mounting is not possible, the test is
    // skipped rather than failed.
    TmpfsMount tmpfs(stick);
    if (!tmpfs.mounted()) {
        GTEST_SKIP() << tmpfs.skipReason().toStdString() << "; the full-medium case is not checked";
    }
    FakeFlashPlayer player;
    FakeDialogs dialogs;
    FakeDrives drives;
    // Marking the mount as removable makes saveTextFile choose it as its drive.
    drives.table = {{stick + "/", true}};
    TextNotes notes(player, dialogs, drives);
    // The folder is given with backslashes, the form in which the movie sends paths.
    const QString folder = QString(stick + "/TxtData").replace('/', '\\');
    // The test expects a 200 KiB note to fail to fit on the mount.
    const QString bigNote(200 * 1024, QLatin1Char('x'));

    // The small note is saved first and succeeds. Both big writes then fail, one through each save
    // method.
    notes.saveTextFile("old note@@@n.txt");
    notes.saveTextFile(bigNote + "@@@n.txt");
    notes.LocalSaveText(bigNote + "@@@" + folder + "@@@n.txt");

    EXPECT_EQ(player.calls, (QStringList{"SetVariable(saveSuccess,success)", "SetVariable(saveSuccess,fail)",
                                         "SetVariable(saveSuccess,fail)"}));
    EXPECT_EQ(readBytes(stick + "/TxtData/n.txt"), "old note");
    // Hidden files are listed too, so a dot-named temporary leftover would also break the
    // comparison.
    EXPECT_EQ(QDir(stick + "/TxtData").entryList(QDir::Files | QDir::Hidden), QStringList{"n.txt"});
}
