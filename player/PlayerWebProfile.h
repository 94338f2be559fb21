// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/SharedObjects.h"

#include <QHash>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>
#include <functional>
#include <optional>
#include <utility>

class QFile;
class QIODevice;

class DebugOutput;
class NetworkReads;
class QWebEngineProfile;
class ServedFiles;
class Shell;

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
    // startPrint answers a movie's PrintJob.start() (the page waits for the job's answer).
    QString addPlayer(const ServedFiles* files, DebugOutput* debug,
                      std::function<void(QWebEngineUrlRequestJob*)> startPrint = {});
    void removePlayer(const QString& id);
    // qorv://player/<id><path>
    static QUrl url(const QString& id, const QString& path);

    // The players keep the shared objects of the book whose start movie is startMovie (a native path) below
    // dataFolder (sharedobjects::bookFolder, worked out when a movie first asks, not at start-up). Until
    // it is set, a movie's shared objects live as long as its player.
    void setSharedObjects(const QString& dataFolder, const QString& startMovie);
    // The path a player page asks for its shared objects under, after its own first segment.
    static constexpr const char* sharedObjectsPath = "/.qorv-shared-objects";
    // The path of the movies' reads of the web (NetworkReads).
    static constexpr const char* networkPath = "/.qorv-net";
    // Where a page asks for the print dialog of a movie's PrintJob.
    static constexpr const char* printPath = "/.qorv-print";

    // Offline: every link to the web or to mail and every read of the web is refused.
    void setOffline(bool offline);
    bool offline() const;
    NetworkReads& network() const { return *network_; }
    // Where the links of every player's movies are opened (browser, mail, the book's files); none: no link
    // opens. Set by the main window, which owns it.
    void setShell(Shell* shell) { shell_ = shell; }
    Shell* shell() const { return shell_; }

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    PlayerWebProfile();

    struct Player {
        const ServedFiles* files;
        DebugOutput* debug;
        std::function<void(QWebEngineUrlRequestJob*)> startPrint;
    };
    // The player whose page a URL of the scheme belongs to (players_.constEnd() for none); idEnd is where
    // its first path segment ends.
    QHash<QString, Player>::const_iterator playerOf(const QUrl& url, qsizetype& idEnd) const;
    void answerSharedObjects(QWebEngineUrlRequestJob* job, const Player& player);
    // A movie with its print actions made harmless (PrintActions), or null: the file goes as it is.
    QIODevice* movieWithPrintActions(QFile* file, QObject* parent);
    QWebEngineProfile* profile_;
    NetworkReads* network_;
    Shell* shell_ = nullptr;
    QHash<QString, Player> players_;
    QString sharedObjectsData_;
    QString startMovie_;
    std::optional<sharedobjects::Store> sharedObjects_; // made on the first request
    int lastId_ = 0;
    // The movies found without print actions, by path, with the size and time of the file then.
    QHash<QString, std::pair<qint64, qint64>> withoutPrintActions_;
};
