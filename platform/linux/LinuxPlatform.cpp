// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Platform.h"

#include "platform/linux/FileRegistry.h"
#include "platform/linux/LinuxDrives.h"
#include "platform/linux/LinuxEnvironment.h"
#include "platform/linux/LinuxShell.h"
#include "platform/linux/PulseAudioCapture.h"
#include "platform/linux/StderrDebugOutput.h"

#include <QDir>

namespace platform {

std::unique_ptr<DebugOutput> makeDebugOutput() {
    return std::make_unique<StderrDebugOutput>();
}

std::unique_ptr<Environment> makeEnvironment() {
    return std::make_unique<LinuxEnvironment>(LinuxEnvironment::fromApplication());
}

std::unique_ptr<Drives> makeDrives() {
    return std::make_unique<LinuxDrives>();
}

std::unique_ptr<Shell> makeShell() {
    return std::make_unique<LinuxShell>();
}

std::unique_ptr<Registry> makeRegistry() {
    return std::make_unique<FileRegistry>();
}

std::unique_ptr<AudioCapture> makeAudioCapture() {
    return std::make_unique<PulseAudioCapture>();
}

bool hasGraphicsCard() {
    // A kernel graphics driver that renders offers a render node; Xvfb and most virtual machines have none.
    return !QDir(QStringLiteral("/dev/dri"))
                .entryList({QStringLiteral("renderD*")}, QDir::System | QDir::Files)
                .isEmpty();
}

QString dataFolder() {
    // The XDG base directories: a relative $XDG_DATA_HOME is to be ignored.
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || QDir::isRelativePath(data)) {
        data = QDir::homePath() + QStringLiteral("/.local/share");
    }
    return data + QStringLiteral("/qorv");
}

} // namespace platform
