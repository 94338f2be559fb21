// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/ime/InputMethodDuty.h"

#include "player/ime/CompositionEndFilter.h"

#include <QWebEngineView>

InputMethodDuty::InputMethodDuty(PlayerPageAccess& player) {
    // Owned by the view.
    new CompositionEndFilter(player.view());
}
