// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonArray>
#include <QString>
#include <functional>

class DebugOutput;
class QUrl;
class QWebEngineUrlRequestJob;
class QWebEngineView;
class QWidget;
class ServedFiles;

// What a duty of the player (links, web reads, printing, ...) sees of the player it serves: the page, its
// files and its log. The player keeps the order of operations with its page; a duty only adds its own.
class PlayerPageAccess {
public:
    virtual ~PlayerPageAccess() = default;

    // An operation for the page, after those posted before it (["capture", {...}], say).
    virtual void post(const QJsonArray& operation) = 0;
    // A request of this player's page to the host's own path ("/.qorv-print"), answered by handler.
    virtual void addEndpoint(const QString& path, std::function<void(QWebEngineUrlRequestJob*)> handler) = 0;
    virtual DebugOutput& debug() const = 0;
    virtual const ServedFiles& files() const = 0;
    virtual QWebEngineView* view() const = 0;
    // The window the player is in, for the dialogs a duty shows over it.
    virtual QWidget* window() const = 0;
    // The file name of the movie the player plays, empty before the first.
    virtual QString movieName() const = 0;
};

// One duty of the player: its page script (in the duty's folder) sends it messages under the duty's name,
// and the player hands it the movie's commands and the page's navigations before anyone else sees them.
class PlayerDuty {
public:
    virtual ~PlayerDuty() = default;

    // The name the duty's page script sends its messages under (qorv.tell("print", ...)).
    virtual QString name() const = 0;
    // A message of the duty's page script.
    virtual void message(const QString& kind, const QJsonArray& args) {
        static_cast<void>(kind);
        static_cast<void>(args);
    }
    // A question of the duty's page script that its script waits for.
    virtual QString answer(const QString& kind, const QJsonArray& args) {
        static_cast<void>(kind);
        static_cast<void>(args);
        return {};
    }
    // An fscommand of the movie, before the window's handler: true when the duty has taken it.
    virtual bool command(const QString& command, const QString& args) {
        static_cast<void>(command);
        static_cast<void>(args);
        return false;
    }
    // A navigation of the page that the host did not start: true when the duty has taken it.
    virtual bool navigation(const QUrl& url) {
        static_cast<void>(url);
        return false;
    }
    // The page's renderer ended: whatever the page was to send back never comes.
    virtual void pageLost() {}
    // The window is closing and its movie is unloaded next: what the page answers from now on comes from
    // no movie.
    virtual void unloading() {}
    // The window the player served has gone (the player may serve another one): what the duty was doing
    // for it ends, and nothing of it reaches the next window.
    virtual void released() {}
};
