// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWebEngineUrlRequestJob>
#include <deque>

class DebugOutput;
class QNetworkAccessManager;
class QThreadPool;

// The movies' reads of the web, made by the host: the page asks its own scheme for them and gets the
// answer's bytes as they came (a movie as the profile's movie filters make it, as a book's own movies are),
// with no cross-origin check, redirects followed. A read fails (and the movie hears of it as from a failed
// load) when the server answers an error, sends nothing for the time-out, sends more than
// netrequest::kMaxBytes, or when the viewer is offline (PlayerWebProfile::offline). The web engine cannot
// hand the host a request's body (Qt 6.4), so the page hands a POST's body over the web channel first and
// names it by the token it got back.
//
// Bounds, for a book that reads without end: at most kMaxInFlight reads go out at once, the others wait
// in order, at most kMaxWaiting of them (a read past those is refused). A movie from the web (a file that
// starts as one) is inflated off the window's thread, to at most kMaxBytes, and the page gets it
// uncompressed, so the engine inflates nothing a server sent; one that would grow past that is refused.
class NetworkReads : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxInFlight = 6;
    static constexpr int kMaxWaiting = 1000;

    explicit NetworkReads(QObject* parent = nullptr);
    ~NetworkReads() override;
    // The program's one, which lives as long as the web profile.
    static NetworkReads& instance();

    // Keeps a body for the read that names its token; bodies never asked for go when too many are kept.
    QString keepBody(const QByteArray& body);
    // Answers a page's request of its network path.
    void start(QWebEngineUrlRequestJob* job, DebugOutput& debug);

private:
    void begin(QWebEngineUrlRequestJob* job, DebugOutput& debug);
    void ended();
    static void reply(const QPointer<QWebEngineUrlRequestJob>& job, const QByteArray& type,
                      const QByteArray& content);
    static bool isMovie(const QByteArray& content);

    void inflated(int id, const QByteArray& movie, const QString& problem);

    struct Inflating {
        QPointer<QWebEngineUrlRequestJob> job;
        DebugOutput* debug = nullptr;
        QString shown;
        QByteArray type;
    };
    struct Waiting {
        QPointer<QWebEngineUrlRequestJob> job;
        DebugOutput* debug;
    };
    QNetworkAccessManager* manager_;
    QThreadPool* movies_; // where the movies from the web are inflated
    std::deque<Waiting> waiting_;
    int inFlight_ = 0;
    QHash<int, Inflating> inflating_;
    int lastInflate_ = 0;
    QHash<QString, QByteArray> bodies_;
    std::deque<QString> bodyOrder_;
    qint64 bodyBytes_ = 0;
};
