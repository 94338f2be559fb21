// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/values/ActionScript3Values.h"

#include "player/movie/AbcNames.h"
#include "tools/swf/PlayerValues.h"

#include <array>

namespace playervalues {

bool rewriteActionScript3(QByteArray& movie) {
    static const std::array<movie::ClassRename, 2> renames{{
        {"flash.system", "Capabilities", swf::kAs3CapabilitiesName},
        {"flash.system", "Security", swf::kAs3SecurityName},
    }};
    static const QByteArray prelude = [] {
        const std::vector<std::uint8_t> abc = swf::actionScript3Values();
        return QByteArray(reinterpret_cast<const char*>(abc.data()), static_cast<qsizetype>(abc.size()));
    }();
    return movie::renameClasses(movie, renames, prelude);
}

} // namespace playervalues
