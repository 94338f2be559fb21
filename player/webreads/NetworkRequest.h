// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/page/PlayerProtocol.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <optional>

class QUrlQuery;

// A read of the network that a movie asked for (loadVariables, LoadVars, XML, loadMovie, Sound, URLLoader,
// Loader), as the player page hands it to the host: the movies' own player read the web for local movies
// without any cross-origin check, so the host reads it for them. Only http and https go out, GET or POST.
namespace netrequest {

// The largest answer a movie is given; a longer one fails as a read that went wrong.
inline constexpr qint64 kMaxBytes = qint64{64} * 1024 * 1024;
// A read that receives nothing for this long fails (QORV_NET_TIMEOUT, in seconds, changes it).
inline constexpr int kDefaultTimeoutMs = 30000;
inline constexpr int kMaxRedirects = 10;

using Headers = QList<QPair<QByteArray, QByteArray>>;

struct Request {
    QUrl url;
    QByteArray method; // "GET" or "POST"
    Headers headers;   // the movie's own, its content type among them
    QString body;      // the token of the body the page handed over before, empty when there is none
};

bool isNetworkScheme(const QString& scheme);

// The page's question: "url", "method", "headers" (a JSON list of [name, value]) and "body". nullopt
// when it cannot go out, with the reason in problem.
std::optional<Request> fromQuery(const QUrlQuery& query, QString& problem);

int timeoutMs();

using playerprotocol::typeForMovie;

} // namespace netrequest
