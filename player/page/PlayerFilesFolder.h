// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where the player's files (Ruffle, the page glue, the bootstrap movie) are, found from the executable so
// that a build tree, an installed package and a package unpacked anywhere all work: the folder named by
// QORV_RUFFLE_DIR when set, else "ruffle" beside the executable (the build tree), else
// "../share/qorv-viewer" from the executable's folder (bin/ and share/ of a package). When neither holds
// the page, "ruffle" beside the executable, which the missing-files message then names.
namespace playerfiles {

QString folder(const QString& executableFolder, const QString& configured);

} // namespace playerfiles
