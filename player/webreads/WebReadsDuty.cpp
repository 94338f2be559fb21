// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/webreads/WebReadsDuty.h"

#include "player/webreads/NetworkReads.h"

WebReadsDuty::WebReadsDuty(PlayerPageAccess& player) {
    DebugOutput* debug = &player.debug();
    // Only the debug output is captured; each request of the path goes to the program's shared
    // NetworkReads.
    player.addEndpoint(QLatin1String(networkPath), [debug](QWebEngineUrlRequestJob* job) {
        NetworkReads::instance().start(job, *debug);
    });
}

QString WebReadsDuty::answer(const QString& kind, const QJsonArray& args) {
    // Any other kind answers an empty string.
    if (kind != QLatin1String("keepBody")) {
        return {};
    }
    // The page sends the body in base64 as the first argument; the returned token is what it then
    // puts in the read's "body".
    return NetworkReads::instance().keepBody(QByteArray::fromBase64(args.at(0).toString().toLatin1()));
}
