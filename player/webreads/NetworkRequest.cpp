// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/webreads/NetworkRequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrlQuery>

namespace netrequest {

namespace {

// Headers the network layer sets itself, or that a movie must not set (Flash refused them too).
bool forbidden(const QByteArray& lowerName) {
    // Names are compared in lower case, so the caller lowers them first. Any name beginning
    // "proxy-" or "sec-" is refused as well.
    static const QList<QByteArray> names = {"accept-charset",
                                            "accept-encoding",
                                            "connection",
                                            "content-length",
                                            "cookie",
                                            "cookie2",
                                            "date",
                                            "expect",
                                            "host",
                                            "keep-alive",
                                            "origin",
                                            "proxy-authorization",
                                            "referer",
                                            "te",
                                            "trailer",
                                            "transfer-encoding",
                                            "upgrade",
                                            "user-agent",
                                            "via"};
    return names.contains(lowerName) || lowerName.startsWith("proxy-") || lowerName.startsWith("sec-");
}

} // namespace

bool isNetworkScheme(const QString& scheme) {
    // Case-insensitive: "HTTPS" passes as well as "https".
    return scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ||
           scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

std::optional<Request> fromQuery(const QUrlQuery& query, QString& problem) {
    Request request;
    // Strict parsing rejects a malformed address; a relative one, or one with an empty host, fails
    // the check below.
    request.url = QUrl(query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded), QUrl::StrictMode);
    if (!request.url.isValid() || !isNetworkScheme(request.url.scheme()) || request.url.host().isEmpty()) {
        problem = QStringLiteral("not a web address");
        return std::nullopt;
    }
    // Upper-cased, so "post" is sent as POST. An absent method means GET, and anything else, such
    // as PUT, refuses the read.
    request.method = query.queryItemValue(QStringLiteral("method"), QUrl::FullyDecoded).toUpper().toLatin1();
    if (request.method.isEmpty()) {
        request.method = "GET";
    }
    if (request.method != "GET" && request.method != "POST") {
        problem = QStringLiteral("the method %1 is not sent")
                      .arg(playerprotocol::forLog(QString::fromLatin1(request.method)));
        return std::nullopt;
    }
    // A header is skipped, not the read refused, when its name is not 1 to 100 token characters,
    // or its value exceeds 8192 characters or holds CR, LF or NUL, which could split the header.
    static const QRegularExpression token(QStringLiteral("^[!#$%&'*+.^_`|~0-9A-Za-z-]{1,100}$"));
    // Headers that are not valid JSON, or not a list, give an empty array, so the read goes out
    // without them.
    const QJsonArray headers =
        QJsonDocument::fromJson(query.queryItemValue(QStringLiteral("headers"), QUrl::FullyDecoded).toUtf8())
            .array();
    for (const auto& header : headers) {
        // A short or malformed pair gives an empty name, which fails the token match and is
        // skipped.
        const QJsonArray pair = header.toArray();
        const QString name = pair.at(0).toString();
        const QString value = pair.at(1).toString();
        if (!token.match(name).hasMatch() || value.size() > 8192 || value.contains(QLatin1Char('\r')) ||
            value.contains(QLatin1Char('\n')) || value.contains(QChar(0))) {
            continue;
        }
        const QByteArray lower = name.toLatin1().toLower();
        if (!forbidden(lower)) {
            request.headers.append({name.toLatin1(), value.toUtf8()});
        }
    }
    // Only the token is kept here; NetworkReads looks up the bytes.
    request.body = query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded);
    return request;
}

int timeoutMs() {
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("QORV_NET_TIMEOUT", &ok);
    // Example: QORV_NET_TIMEOUT=45 gives 45000 ms; unset, 0, text or more than 3600 falls back to
    // 30000.
    return ok && seconds > 0 && seconds <= 3600 ? seconds * 1000 : kDefaultTimeoutMs;
}

} // namespace netrequest
