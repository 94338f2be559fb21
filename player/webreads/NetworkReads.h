// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <deque>

class DebugOutput;
class QNetworkAccessManager;
class QWebEngineUrlRequestJob;

// The movies' reads of the web, made by the host: the page asks its own scheme for them and gets the
// answer's bytes as they came (a movie as the profile's movie filters make it, as a book's own movies are),
// with no cross-origin check, redirects followed. A read fails (and the movie hears of it as from a failed
// load) when the server answers an error, sends nothing for the time-out, sends more than
// netrequest::kMaxBytes, or when the viewer is offline (PlayerWebProfile::offline). The web engine cannot
// hand the host a request's body (Qt 6.4), so the page hands a POST's body over the web channel first and
// names it by the token it got back.
class NetworkReads : public QObject {
    Q_OBJECT
public:
    explicit NetworkReads(QObject* parent = nullptr);
    // The program's one, which lives as long as the web profile.
    static NetworkReads& instance();

    // Keeps a body for the read that names its token; bodies never asked for go when too many are kept.
    QString keepBody(const QByteArray& body);
    // Answers a page's request of its network path.
    void start(QWebEngineUrlRequestJob* job, DebugOutput& debug);

private:
    QNetworkAccessManager* manager_;
    QHash<QString, QByteArray> bodies_;
    std::deque<QString> bodyOrder_;
    qint64 bodyBytes_ = 0;
};
