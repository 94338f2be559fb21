// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/page/PlayerDuty.h"

// Korean typed through an input method: the page script (qorv-ime.js) hands the movie each committed
// syllable once; the host makes the web view end a composition when the input method empties it
// (CompositionEndFilter).
class InputMethodDuty : public PlayerDuty {
public:
    explicit InputMethodDuty(PlayerPageAccess& player);
    QString name() const override { return QStringLiteral("ime"); }
};
