#pragma once

#include "app/MainServices.h"
#include "bridge/MainDispatch.h"
#include "popup/MovieCommands.h"
#include "services/recording/QORVViewerControl.h"
#include "services/scrap/ScrapSave.h"
#include "unit/fakes/FakeAudioCapture.h"
#include "unit/fakes/FakeDialogs.h"
#include "unit/fakes/FakeDrives.h"
#include "unit/fakes/FakeFlashPlayer.h"
#include "unit/fakes/FakePlatform.h"
#include "unit/fakes/FakePopups.h"
#include "unit/fakes/FakeShell.h"
#include "unit/fakes/FakeWindow.h"
#include "unit/fakes/MemoryRegistry.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>

#include <memory>

namespace faulthost {

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(data);
    }
}

// Every file below folder, by path relative to it, with its contents: what a medium holds.
inline QMap<QString, QByteArray> filesBelow(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), readFile(path));
    }
    return files;
}

// The main window's command path with the real dispatcher and services and fake platform parts, in a
// temporary root: the book in app/ (also the executable's folder), a save folder out/, a removable drive
// usb/ and the temporary folder tmp/. A test mounts its faulty medium on one of them.
class MainHost {
public:
    explicit MainHost(CopyProgress* progress = nullptr, AudioCapture* audio = nullptr)
        : audio_(audio ? *audio : fakeAudio) {
        for (const QString& folder : {app, out, usb, tmp}) {
            QDir().mkpath(folder);
        }
        environment.exePath = app + QStringLiteral("/QORVViewer");
        environment.temp = tmp + QLatin1Char('/');
        environment.current = app;
        drives.table = {{usb + QLatin1Char('/'), true}};
        QORVViewerControl::RecordCounter = 1;
        recorder = std::make_unique<QORVViewerControl>(environment, debug, audio_);
        services = std::make_unique<MainServices>(MainServiceParts{player,
                                                                   dialogs,
                                                                   environment,
                                                                   debug,
                                                                   drives,
                                                                   shell,
                                                                   registry,
                                                                   progress,
                                                                   fileSaveDialog,
                                                                   imgSaveDialog,
                                                                   scrap,
                                                                   *recorder,
                                                                   popups,
                                                                   [] { return QString(); },
                                                                   {}});
        dispatch = std::make_unique<MainDispatch>(window, dialogs, clock, debug, *services,
                                                  QStringLiteral("QORVViewer"));
    }

    // The movie sends fscommand("QORV", args).
    void send(const QString& args) { dispatch->FlashPlayerFSCommand(QStringLiteral("QORV"), args); }

    // The debug lines other than the one each command writes.
    QStringList serviceLines() const {
        QStringList lines = debug.lines;
        lines.removeIf([](const QString& l) {
            return l.startsWith(QLatin1String("[TPlayerForm::")) ||
                   l.startsWith(QLatin1String("[TChildForm::"));
        });
        return lines;
    }

    QTemporaryDir root;
    const QString app = root.path() + QStringLiteral("/app");
    const QString out = root.path() + QStringLiteral("/out");
    const QString usb = root.path() + QStringLiteral("/usb");
    const QString tmp = root.path() + QStringLiteral("/tmp");

    FakeEnvironment environment;
    FakeFlashPlayer player;
    FakeDialogs dialogs;
    CapturingDebugOutput debug;
    FakeDrives drives;
    FakeShell shell;
    MemoryRegistry registry;
    FakeAudioCapture fakeAudio;
    ScrapSave scrap{debug};
    FakePopupHost popups;
    SaveDialogState fileSaveDialog = FileExport::initialFileSaveDialog();
    SaveDialogState imgSaveDialog = FileExport::initialImgSaveDialog();
    FakeWindow window;
    InstantClock clock;

private:
    AudioCapture& audio_;

public:
    std::unique_ptr<QORVViewerControl> recorder;
    std::unique_ptr<MainServices> services;
    std::unique_ptr<MainDispatch> dispatch;
};

} // namespace faulthost
