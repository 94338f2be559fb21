// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/PlayerDuties.h"

#include "player/ime/InputMethodDuty.h"
#include "player/links/LinkDuty.h"
#include "player/localconnection/LocalConnectionDuty.h"
#include "player/menu/MenuDuty.h"
#include "player/print/PrintDuty.h"
#include "player/storage/SharedObjectsDuty.h"
#include "player/values/PlayerValuesDuty.h"
#include "player/video/VideoDuty.h"
#include "player/webreads/WebReadsDuty.h"

// Each call builds a fresh set, so no two players share a duty. Moving a push_back changes which
// duty sees a command or navigation first. MenuDuty and PlayerValuesDuty are the only duties built
// without the page access.
std::vector<std::unique_ptr<PlayerDuty>> makePlayerDuties(PlayerPageAccess& player) {
    std::vector<std::unique_ptr<PlayerDuty>> duties;
    duties.push_back(std::make_unique<PrintDuty>(player));
    duties.push_back(std::make_unique<LinkDuty>(player));
    duties.push_back(std::make_unique<WebReadsDuty>(player));
    duties.push_back(std::make_unique<SharedObjectsDuty>(player));
    duties.push_back(std::make_unique<MenuDuty>());
    duties.push_back(std::make_unique<InputMethodDuty>(player));
    duties.push_back(std::make_unique<LocalConnectionDuty>(player));
    duties.push_back(std::make_unique<PlayerValuesDuty>());
    duties.push_back(std::make_unique<VideoDuty>(player));
    return duties;
}
