// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/values/ActionScript3Values.h"

#include "player/movie/AbcNames.h"
#include "tools/swf/PlayerValues.h"

#include <array>

namespace playervalues {

bool rewriteActionScript3(QByteArray& movie) {
    // Package, class and the name its references take instead; both tables are built once, on the
    // first call, and the language makes that first initialization thread-safe.
    static const std::array<movie::ClassRename, 2> renames{{
        {"flash.system", "Capabilities", swf::kAs3CapabilitiesName},
        {"flash.system", "Security", swf::kAs3SecurityName},
    }};
    static const std::vector<std::uint8_t> prelude = swf::actionScript3Values();
    // The player script's prelude bytes go along with the renames.
    return movie::renameClasses(movie, renames, QByteArrayView(prelude));
}

} // namespace playervalues
