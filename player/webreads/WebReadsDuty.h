// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/page/PlayerDuty.h"

// The movies' reads of the web for one player: its page's requests of the network path go to the
// program's one NetworkReads, and the bodies of its POSTs are handed over first.
class WebReadsDuty : public PlayerDuty {
public:
    explicit WebReadsDuty(PlayerPageAccess& player);

    // The path of the movies' reads of the web.
    static constexpr const char* networkPath = "/.qorv-net";

    QString name() const override { return QStringLiteral("webreads"); }
    QString answer(const QString& kind, const QJsonArray& args) override;
};
