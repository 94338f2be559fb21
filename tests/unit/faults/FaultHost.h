// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "unit/fakes/FakeMainHost.h"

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

// A temporary root made before the host and removed after it, so that nothing the host still holds
// (a recording being written) outlives its folders.
struct TemporaryRoot {
    QTemporaryDir root;
};

// The main window's command path (FakeMainHost) in a temporary root: the book in app/ (also the
// executable's folder), a save folder out/, a removable drive usb/ and the temporary folder tmp/. A test
// mounts its faulty medium on one of them.
class MainHost : private TemporaryRoot, public FakeMainHost {
public:
    explicit MainHost(CopyProgress* progress = nullptr, AudioCapture* capture = nullptr)
        : FakeMainHost({.audio = capture, .copyProgress = progress}) {
        for (const QString& folder : {app, out, usb, tmp}) {
            QDir().mkpath(folder);
        }
        environment.exePath = app + QStringLiteral("/QORVViewer");
        environment.temp = tmp + QLatin1Char('/');
        environment.current = app;
        drives.table = {{usb + QLatin1Char('/'), true}};
        QORVViewerControl::RecordCounter = 1;
    }

    // The debug lines other than the one each command writes.
    QStringList serviceLines() const {
        QStringList lines = debug.lines;
        lines.removeIf([](const QString& l) {
            return l.startsWith(QLatin1String("[TPlayerForm::")) ||
                   l.startsWith(QLatin1String("[TChildForm::"));
        });
        return lines;
    }

    const QString app = root.path() + QStringLiteral("/app");
    const QString out = root.path() + QStringLiteral("/out");
    const QString usb = root.path() + QStringLiteral("/usb");
    const QString tmp = root.path() + QStringLiteral("/tmp");
};

} // namespace faulthost
