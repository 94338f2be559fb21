// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/page/PlayerDuty.h"

// The player's context menu is the page's (qorv-menu.js); the host only logs what it showed, in the
// dialogs' log category, which the tests read.
class MenuDuty : public PlayerDuty {
public:
    QString name() const override { return QStringLiteral("menu"); }
    void message(const QString& kind, const QJsonArray& args) override;
};
