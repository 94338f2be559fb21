// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/page/PlayerDuty.h"

#include <memory>
#include <vector>

// The duties of every player, in the order they see the movie's commands and the page's navigations. A
// new duty is a folder of its own below player/ (its host classes and its page script) and one line here.
std::vector<std::unique_ptr<PlayerDuty>> makePlayerDuties(PlayerPageAccess& player);
