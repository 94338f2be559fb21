// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/values/PlayerValuesDuty.h"

#include "player/page/PlayerWebProfile.h"
#include "player/values/ActionScript3Values.h"

PlayerValuesDuty::PlayerValuesDuty() {
    // Every movie the engine gets, also one read from the web or loaded by another movie.
    PlayerWebProfile::instance().addMovieFilter(&playervalues::rewriteActionScript3);
}
