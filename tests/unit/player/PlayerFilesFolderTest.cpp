// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/page/PlayerFilesFolder.h"
#include "unit/fakes/QStringPrinting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// The player's files beside the executable of a build tree, under share/ of a package unpacked anywhere,
// or where QORV_RUFFLE_DIR says.
TEST(PlayerFilesFolder, FoundFromTheExecutable) {
    struct Case {
        const char* name;
        QStringList pages; // folders (relative) holding qorv-player.html
        QString configured;
        QString expected;
    };
    // A ruffle folder beside the executable is tried before share/qorv-viewer. With neither, the
    // build tree's place is still returned so a message can name it. A configured folder is
    // returned even though no page was made there.
    const Case cases[] = {
        {"build tree", {"build/ruffle"}, "", "build/ruffle"},
        {"package unpacked anywhere", {"usr/share/qorv-viewer"}, "", "usr/share/qorv-viewer"},
        {"build tree before share", {"usr/bin/ruffle", "usr/share/qorv-viewer"}, "", "usr/bin/ruffle"},
        {"nowhere: the build tree's place, for the message", {}, "", "usr/bin/ruffle"},
        {"configured wins", {"usr/share/qorv-viewer"}, "elsewhere", "elsewhere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        for (const QString& page : c.pages) {
            ASSERT_TRUE(QDir(root.path()).mkpath(page));
            QFile file(root.path() + "/" + page + "/qorv-player.html");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        // The executable sits in root/build for a build tree and in root/usr/bin otherwise, so the
        // package's files lie one level up under share.
        const QString exeFolder =
            root.path() + (QString(c.expected).startsWith("build") ? "/build" : "/usr/bin");
        // An empty configured text means no folder is set.
        const QString configured = c.configured.isEmpty() ? QString() : root.path() + "/" + c.configured;
        EXPECT_EQ(playerfiles::folder(exeFolder, configured), root.path() + "/" + c.expected);
    }
}
