// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/ChildDispatch.h"
#include "commands/CommandTable.h"
#include "core/Dialogs.h"
#include "unit/fakes/FakeMainHost.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <gtest/gtest.h>

namespace {

// Dialogs that always say yes: every save goes to a new file of the output folder, every folder is the
// output folder, so that each command runs as far as it can.
class AgreeingDialogs : public Dialogs {
public:
    explicit AgreeingDialogs(QString out) : out_(std::move(out)) {}
    std::optional<QString> saveFile(SaveDialogState& dialog) override {
        dialog.fileName = out_ + QStringLiteral("/saved%1").arg(++saves_);
        return dialog.fileName;
    }
    std::optional<QString> chooseFolder() override { return out_; }
    void showMessage(const QString&) override {}
    void information(const QString&) override {}
    void error(const QString&) override {}
    bool askYesNo(const QString&) override { return true; }
    void errorBox(const QString&, const QString&) override { ++errorBoxes; }
    RunOrSave runOrSave() override { return (++prompts % 2) ? RunOrSave::Save : RunOrSave::Open; }

    int errorBoxes = 0;

private:
    QString out_;
    int saves_ = 0;
    int prompts = 0;
};

QStringList hostileTexts() {
    QString surrogate(QChar(0xD800));
    QString manySeparators;
    for (int i = 0; i < 10000; ++i) {
        manySeparators += "@@@";
    }
    return {
        "",
        "@@@",
        "@@@@@@@@@",
        QString(1 << 20, QLatin1Char('A')),
        QString("a") + QChar(0) + "b@@@c" + QChar(0),
        surrogate + "x@@@" + surrogate,
        "..\\..\\..\\..\\etc\\passwd",
        "../../../../../x@@@../../../y@@@../../z",
        "C:\\Windows\\system32\\cmd.exe",
        "file://C|/docs/a.hwp@@@-x@@@y",
        "\"quoted;item\";'single';\r\n;",
        "99999999999999999999",
        "-5,-5",
        "0,0",
        "2147483647,2147483647",
        "a=1&b=2",
        "%26%26=&&==",
        manySeparators,
        "p.swf@@@5@@@99999999999@@@T",
        "p.swf@@@5@@@-1@@@T",
    };
}

// The program's folder (also the current folder), a save folder, a USB stick and a temporary folder, eight
// levels down a temporary root: a name that climbs out of them with ".." still lands inside the root, where
// it is seen, and the system file the hostile names aim at has a decoy on every level. Commands may write
// only into the four folders.
class SweepFolders {
public:
    SweepFolders() : previous_(QDir::currentPath()) {
        for (const QString& folder : {app + "/docs", out, usb, base + "/tmp"}) {
            QDir().mkpath(folder);
        }
        // The folders down to the base, each with a decoy of the system file the hostile names aim at.
        for (QString level = base; level.startsWith(root.path()); level = QFileInfo(level).path()) {
            QDir().mkpath(level + "/etc");
            QFile decoy(level + "/etc/passwd");
            if (decoy.open(QIODevice::WriteOnly)) {
                decoy.write(kDecoy);
            }
            skeleton_ << level << level + "/etc" << level + "/etc/passwd";
        }
        QDir::setCurrent(app);
        environment.exePath = app + "/QORVViewer";
        environment.temp = base + "/tmp/";
        environment.current = app;
        environment.args = QStringList{"-p", app + "/book.swf"};
    }
    ~SweepFolders() { QDir::setCurrent(previous_); }
    SweepFolders(const SweepFolders&) = delete;
    SweepFolders& operator=(const SweepFolders&) = delete;

    // Whatever was written outside the four folders, and the decoys that changed.
    QStringList strayEntries() const {
        QStringList stray;
        QDirIterator it(root.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString entry = it.next();
            const bool inside = std::any_of(kFolders.begin(), kFolders.end(), [&](const char* folder) {
                const QString allowed = base + "/" + folder;
                return entry == allowed || entry.startsWith(allowed + "/");
            });
            if (!inside && !skeleton_.contains(entry)) {
                stray << entry;
            }
        }
        for (const QString& entry : skeleton_) {
            QFile decoy(entry);
            if (entry.endsWith("/passwd") &&
                (!decoy.open(QIODevice::ReadOnly) || decoy.readAll() != kDecoy)) {
                stray << entry + " (changed)";
            }
        }
        return stray;
    }

    QTemporaryDir root;
    const QString base = root.path() + "/1/2/3/4/5/6/7/8";
    const QString app = base + "/app";
    const QString out = base + "/out";
    const QString usb = base + "/usb";
    FakeEnvironment environment;

private:
    static constexpr std::array kFolders{"app", "out", "tmp", "usb"};
    static inline const QByteArray kDecoy = "decoy";
    QStringList skeleton_;
    QString previous_;
};

} // namespace

// Every command of the main window with argument strings a hostile movie might send: the program keeps
// going, reports failures in the error box, and writes only where the commands write.
TEST(HostileInputSweep, EveryMainWindowCommandSurvivesAnyArgument) {
    SweepFolders folders;
    AgreeingDialogs dialogs(folders.out);
    FakeMainHost host({.dialogs = &dialogs});
    host.environment = folders.environment;
    host.drives.table = {{folders.usb + "/", true}};

    int events = 0;
    const auto send = [&](const std::pair<QString, QString>& command) {
        host.send(command.first, command.second);
        ++events;
    };
    for (const QString& text : hostileTexts()) {
        for (const MainDispatch::Row& row : MainDispatch::rows()) {
            send(commandtable::commandFor(row, text));
        }
        for (const MovieCommands::Row& row : MovieCommands::rows()) {
            send({"function", QLatin1String(row.keyword) + "@@@" + text});
        }
        send({text, text});
    }

    EXPECT_EQ(host.debug.lines.filter("[TPlayerForm::FlashPlayerFSCommand] COMMAND: ").size(), events);
    EXPECT_EQ(folders.strayEntries().join("\n").toStdString(), "");
}

// The same for a pop-up's own commands, including what its closing hands to the main movie.
TEST(HostileInputSweep, EveryPopupCommandSurvivesAnyArgument) {
    SweepFolders folders;
    FakeFlashPlayer popupPlayer;
    FakeFlashPlayer mainPlayer;
    AgreeingDialogs dialogs(folders.out);
    CapturingDebugOutput debug;
    FakeShell shell;
    FakeAudioCapture audio;
    QORVViewerControl recorder(folders.environment, debug, audio);
    SaveDialogState fileSaveDialog{"fileSaveDialog", "PDF 파일|*.pdf", {}};
    ChildServices services(popupPlayer, dialogs, fileSaveDialog, nullptr, folders.environment, recorder,
                           shell);
    FakeWindow window;

    int events = 0;
    for (const QString& text : hostileTexts()) {
        ChildDispatch dispatch(window, dialogs, debug, services, "QORVViewer");
        QList<std::pair<QString, QString>> commands = {
            {"RunPDF", text}, {text, text}, {"QORV", "function_saveTextFile@@@" + text}};
        for (const ChildDispatch::Row& row : ChildDispatch::rows()) {
            commands << commandtable::commandFor(row, text);
        }
        for (const auto& [command, args] : commands) {
            dispatch.ShockwaveFlash1FSCommand(command, args);
            ++events;
        }
        // The pop-up closes: its last page and movie go to the main movie as one well-formed call.
        mainPlayer.calls.clear();
        childClosingCalls(dispatch, mainPlayer);
        ASSERT_LE(mainPlayer.calls.size(), 1);
        if (!mainPlayer.calls.isEmpty()) {
            const QString call = mainPlayer.calls.first();
            EXPECT_TRUE(call.startsWith("CallFunction(<invoke name=\"") && call.endsWith("</invoke>)"))
                << call.left(200).toStdString();
        }
    }

    EXPECT_EQ(debug.lines.filter("[TChildForm::ShockwaveFlash1FSCommand] COMMAND: ").size(), events);
    EXPECT_EQ(folders.strayEntries().join("\n").toStdString(), "");
}
