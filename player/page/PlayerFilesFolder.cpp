// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/page/PlayerFilesFolder.h"

#include <QDir>
#include <QFileInfo>

namespace playerfiles {

QString folder(const QString& executableFolder, const QString& configured) {
    // A configured folder is used even when it lacks the page. A relative one resolves against the
    // current directory, not the executable's.
    if (!configured.isEmpty()) {
        return QDir::cleanPath(QDir(configured).absolutePath());
    }
    QString beside = executableFolder + QStringLiteral("/ruffle");
    const QString shared = QDir::cleanPath(executableFolder + QStringLiteral("/../share/qorv-viewer"));
    // The folder beside the executable is tried first, so a build tree wins over an installed
    // share folder.
    for (const QString& candidate : {beside, shared}) {
        if (QFileInfo::exists(candidate + QStringLiteral("/qorv-player.html"))) {
            return candidate;
        }
    }
    return beside;
}

} // namespace playerfiles
