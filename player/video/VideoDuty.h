// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/page/PlayerDuty.h"

// A video the engine cannot play: the page script (qorv-video.js) keeps it from the browser and tells the
// host, which writes one debug line for it; the movie plays on without it.
class VideoDuty : public PlayerDuty {
public:
    explicit VideoDuty(PlayerPageAccess& player) : player_(player) {}
    QString name() const override { return QStringLiteral("video"); }
    void message(const QString& kind, const QJsonArray& args) override;

private:
    PlayerPageAccess& player_;
};
