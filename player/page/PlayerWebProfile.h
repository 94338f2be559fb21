// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QFile;
class QIODevice;

class DebugOutput;
class QWebEngineProfile;
class QWebEngineUrlRequestJob;
class ServedFiles;

// The web profile every player page lives in, and the "qorv:" scheme that serves them files. All pages are
// one site (qorv://player/), so that they share one renderer process: a new player (a pop-up) costs a page,
// not a process, and its engine starts from what that process already compiled. Each player's URLs begin
// with its own first path segment ("/p1", "/p2", ...) so that the handler knows whose folders a request may
// reach. The profile keeps nothing on disk: a book always sees its files as they are now.
class PlayerWebProfile : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    static constexpr const char* scheme = "qorv";
    static constexpr const char* host = "player";

    // Must run before the first web engine object exists; RufflePlayer calls it, main may call it earlier.
    static void registerUrlScheme();
    // Runs before the application object is made: the scheme, the web engine's switches (read when it
    // starts) and how the pages are drawn, which depends on whether there is a graphics card to draw with.
    static void prepareApplication(bool graphicsCard);
    static PlayerWebProfile& instance();

    QWebEngineProfile* profile() const { return profile_; }
    // The files and the log of one player; the answer is the first path segment of its URLs.
    QString addPlayer(const ServedFiles* files, DebugOutput* debug);
    // What the player's page names in each request of a path of the host's own (its "token" query item).
    // A movie does not know it, so a movie's read of such a path is a read of a missing file.
    QString token(const QString& id) const;
    void removePlayer(const QString& id);
    // qorv://player/<id><path>
    static QUrl url(const QString& id, const QString& path);

    // A request of the player's page to a path of the host's own (one a duty answers: "/.qorv-print"),
    // after the player's first segment. Paths of the host start with "/.qorv-", which no book file can.
    using Endpoint = std::function<void(QWebEngineUrlRequestJob*)>;
    void addEndpoint(const QString& id, const QString& path, Endpoint endpoint);

    // A change every movie gets before the engine sees it (one served from the book, one read from the
    // web): the filter changes the movie's bytes in place and answers whether it changed anything. The
    // filters are given the movie uncompressed ("FWS"), and may run on a thread of their own. Every duty
    // adds its filter with each player it serves; a filter added already is kept once.
    using MovieFilter = bool (*)(QByteArray&);
    void addMovieFilter(MovieFilter filter);
    bool filterMovie(QByteArray& movie) const;

    // Offline: every link to the web or to mail and every read of the web is refused.
    void setOffline(bool offline) { offline_ = offline; }
    bool offline() const { return offline_; }

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    PlayerWebProfile();

    struct Player {
        const ServedFiles* files;
        DebugOutput* debug;
        QHash<QString, Endpoint> endpoints;
        QString token;
    };
    // The player whose page a URL of the scheme belongs to (players_.constEnd() for none); idEnd is where
    // its first path segment ends.
    QHash<QString, Player>::const_iterator playerOf(const QUrl& url, qsizetype& idEnd) const;
    // A movie as the filters made it, or null: the file goes as it is.
    QIODevice* filteredMovie(QFile* file, QObject* parent);
    QWebEngineProfile* profile_;
    bool offline_ = false;
    QHash<QString, Player> players_;
    std::vector<MovieFilter> movieFilters_;
    int lastId_ = 0;
    // The movies no filter changed, by path, with the size and time of the file then.
    QHash<QString, std::pair<qint64, qint64>> unfiltered_;
};
