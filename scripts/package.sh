#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package dist/qorv-viewer_<version>_<arch>.deb from the default build: the viewer as
# /usr/bin/qorv-viewer, its player files under /usr/share/qorv-viewer/, the menu entry, icons, AppStream
# metadata and the manual page. Dependencies come from the shared libraries the viewer links
# (dpkg-shlibdeps) plus the web engine's helper process, fonts-nanum and qt6-translations-l10n.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh

cmake --preset default >/dev/null
cmake --build --preset default -j "${QORV_JOBS:-$(nproc)}" --target QORVViewer qorv_player_files qorv_package_docs
rm -f dist/qorv-viewer_*.deb
(cd build && cpack -G DEB --config CPackConfig.cmake >/dev/null)
ls dist/qorv-viewer_*.deb
