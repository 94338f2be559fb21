// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/video/VideoDuty.h"

#include "core/DebugOutput.h"
#include "player/page/PlayerProtocol.h"

void VideoDuty::message(const QString& kind, const QJsonArray& args) {
    // Only the "unplayable" kind is acted on; any other message is ignored, and the first argument
    // goes through forLog before it reaches the line.
    if (kind == QLatin1String("unplayable")) {
        player_.debug().line(QStringLiteral("[RufflePlayer] video not played (the engine plays only FLV "
                                            "through NetStream): %1")
                                 .arg(playerprotocol::forLog(args.at(0).toString())));
    }
}
