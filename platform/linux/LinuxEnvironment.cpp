// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/LinuxEnvironment.h"

#include <QCoreApplication>
#include <QDir>

LinuxEnvironment::LinuxEnvironment(QString executablePath, QStringList arguments)
    : executablePath_(std::move(executablePath)), arguments_(std::move(arguments)) {}

// The first argument is the program's own name and is dropped, so arguments() holds only what the
// program was given. A QCoreApplication must already exist.
LinuxEnvironment LinuxEnvironment::fromApplication() {
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty()) {
        args.removeFirst();
    }
    return LinuxEnvironment(QCoreApplication::applicationFilePath(), args);
}

// The trailing slash lets callers append a file name directly: "/tmp" becomes "/tmp/".
QString LinuxEnvironment::tempFolder() const {
    QString folder = QDir::tempPath();
    if (!folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder;
}

// A fixed folder, whatever the environment says.
QString LinuxEnvironment::programFilesFolder() const {
    return QStringLiteral("/opt");
}

bool LinuxEnvironment::setCurrentFolder(const QString& folder) {
    return QDir::setCurrent(folder);
}

QString LinuxEnvironment::currentFolder() const {
    return QDir::currentPath();
}
