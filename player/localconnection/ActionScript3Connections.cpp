// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/localconnection/ActionScript3Connections.h"

#include "player/movie/AbcNames.h"
#include "tools/swf/LocalConnectionRelay.h"

#include <array>

namespace localconnection {

bool rewriteActionScript3(QByteArray& movie) {
    // Static locals: the rename table and the relay's bytecode are built on the first call and
    // shared by every movie after it.
    static const std::array<movie::ClassRename, 1> renames{{
        {"flash.net", "LocalConnection", swf::kAs3LocalConnectionName},
    }};
    static const std::vector<std::uint8_t> relay = swf::actionScript3Relay();
    return movie::renameClasses(movie, renames, QByteArrayView(relay));
}

} // namespace localconnection
