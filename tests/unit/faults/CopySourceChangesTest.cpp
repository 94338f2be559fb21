// SPDX-License-Identifier: GPL-3.0-or-later
// The book file being copied changes under the copy, between two of its chunks: it is cut short or it
// goes away. A copy must never report success for a file shorter than the one it started on, and a copy
// that fails leaves the old target as it was and nothing beside it.

#include "services/files/CopyProgress.h"
#include "services/files/FileExport.h"
#include "services/files/SafeCopy.h"
#include "unit/fakes/QStringPrinting.h"
#include "unit/faults/FaultHost.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using faulthost::filesBelow;
using faulthost::MainHost;
using faulthost::readFile;
using faulthost::writeFile;

// Does something to the source once the first chunk has been copied.
class MeddlingProgress : public CopyProgress {
public:
    void begin(const QString&, qint64) override {}
    bool advance(qint64) override {
        if (meddle) {
            std::exchange(meddle, {})();
        }
        return true;
    }
    void end() override {}
    std::function<void()> meddle;
};

struct Change {
    const char* name;
    std::function<void(const QString& source)> apply;
    // The open source is still read to its end: the copy is whole and succeeds.
    bool wholeCopy;
};

struct Command {
    const char* name;
    QString args;
    QString source;    // below the application folder
    QString target;    // file name in the save folder
    bool reports;      // shows a message either way
    QStringList extra; // files a successful command also copies
};

QByteArray sourceBytes() {
    QByteArray bytes(SafeCopy::kChunkSize * 5 / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 31 % 251);
    }
    return bytes;
}

void resizeTo(const QString& path, qint64 size) {
    QFile file(path);
    ASSERT_TRUE(file.resize(size));
}

TEST(CopySourceChanges, NoCommandReportsAShortCopy) {
    const Change changes[] = {
        {"truncated to nothing", [](const QString& s) { resizeTo(s, 0); }, false},
        {"truncated to the chunk already copied", [](const QString& s) { resizeTo(s, SafeCopy::kChunkSize); },
         false},
        {"truncated inside the next chunk",
         [](const QString& s) { resizeTo(s, SafeCopy::kChunkSize + 1000); }, false},
        {"deleted", [](const QString& s) { ASSERT_TRUE(QFile::remove(s)); }, true},
        {"replaced by a shorter file",
         [](const QString& s) {
             ASSERT_TRUE(QFile::remove(s));
             writeFile(s, "short");
         },
         true},
    };
    const Command commands[] = {
        {"copyfile", "function_copyfile@@@docs/big.wmv", "docs/big.wmv", "big.wmv", true, {}},
        {"copyfileModal", "function_copyfileModal@@@docs@@@big.wmv", "docs/big.wmv", "big.wmv", true, {}},
        {"doccopy", "function_doccopy@@@docs/big.wmv", "docs/big.wmv", "big.wmv", false, {}},
        {"imgcopy",
         "function_imgcopy@@@big.jpg",
         "QORVViewer_page_img/contents/big.jpg",
         "big.jpg",
         false,
         {}},
        {"copyfilesDialog",
         "function_copyfilesDialog@@@docs/big.wmv;c.pdf",
         "docs/big.wmv",
         "big.wmv",
         false,
         {"c.pdf"}},
    };
    const QByteArray original = sourceBytes();
    for (const Command& command : commands) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(command.name) + ", source " + change.name);
            MeddlingProgress progress;
            MainHost host(&progress);
            const QString source = host.app + QLatin1Char('/') + command.source;
            writeFile(source, original);
            writeFile(host.app + QStringLiteral("/c.pdf"), "c");
            writeFile(host.out + QLatin1Char('/') + command.target, "old");
            progress.meddle = [&] { change.apply(source); };
            host.dialogs.saveAnswers.push_back(host.out + QLatin1Char('/') + command.target);
            host.dialogs.folderAnswers.push_back(host.out);
            host.dialogs.runOrSaveAnswers.push_back(Dialogs::RunOrSave::Save);

            host.send(command.args);

            EXPECT_FALSE(progress.meddle) << "the copy never reached its second chunk";
            QMap<QString, QByteArray> expected{{command.target, change.wholeCopy ? original : "old"}};
            if (change.wholeCopy) {
                for (const QString& name : command.extra) {
                    expected.insert(name, readFile(host.app + QLatin1Char('/') + name));
                }
            }
            const QMap<QString, QByteArray> after = filesBelow(host.out);
            EXPECT_EQ(after.keys(), expected.keys());
            EXPECT_EQ(after.value(command.target).size(), expected.value(command.target).size());
            EXPECT_TRUE(after == expected);
            if (command.reports) {
                const QString name = command.target;
                EXPECT_EQ(host.dialogs.shown.last().toStdString(),
                          QStringLiteral("showMessage(%1)")
                              .arg(change.wholeCopy ? FileExport::savedMessage(name)
                                                    : FileExport::failedMessage(name))
                              .toStdString());
            } else {
                EXPECT_FALSE(host.dialogs.shown.last().startsWith(QLatin1String("showMessage(")));
            }
        }
    }
}

} // namespace
