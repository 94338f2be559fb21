// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/page/PlayerDuty.h"

// What a movie reads about its player: every ActionScript 3 movie the engine gets reads the control's
// values (ActionScript3Values), and the page script (qorv-values.js) tells the values script the reader's
// screen.
class PlayerValuesDuty : public PlayerDuty {
public:
    PlayerValuesDuty();
    QString name() const override { return QStringLiteral("values"); }
};
