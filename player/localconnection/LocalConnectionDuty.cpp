// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/localconnection/LocalConnectionDuty.h"

#include "core/DebugOutput.h"
#include "player/localconnection/ActionScript3Connections.h"
#include "player/localconnection/ConnectionRegistry.h"
#include "player/page/PlayerProtocol.h"
#include "player/page/PlayerWebProfile.h"

#include <QBuffer>
#include <QHash>
#include <QUrlQuery>
#include <QWebEngineUrlRequestJob>

namespace {

// Function-local statics, built on first use and shared by every player of the program.
localconnection::ConnectionRegistry& registry() {
    static localconnection::ConnectionRegistry book;
    return book;
}

// The players by their window numbers, for the deliveries and statuses.
QHash<int, PlayerPageAccess*>& players() {
    static QHash<int, PlayerPageAccess*> all;
    return all;
}

// Numbers start at 1 and are not reused in a run, so 0 stays free to mean "no window" in the
// registry.
int nextWindow() {
    static int last = 0;
    return ++last;
}

// A status for a sender no longer listed is dropped.
void tellStatus(const localconnection::Status& status) {
    if (PlayerPageAccess* sender = players().value(status.sender)) {
        sender->post(QJsonArray{QStringLiteral("lcStatus"), status.send,
                                status.delivered ? QStringLiteral("status") : QStringLiteral("error")});
    }
}

} // namespace

LocalConnectionDuty::LocalConnectionDuty(PlayerPageAccess& player) : player_(player), window_(nextWindow()) {
    // ActionScript 3 movies get the relay's LocalConnection, also one read from the web.
    PlayerWebProfile::instance().addMovieFilter(&localconnection::rewriteActionScript3);
    players().insert(window_, &player);
    // Requests to the connect path of this player's page come to connect.
    player.addEndpoint(QLatin1String(localConnectionPath),
                       [this](QWebEngineUrlRequestJob* job) { connect(job); });
}

LocalConnectionDuty::~LocalConnectionDuty() {
    // The window's names and in-flight messages end before it leaves the list, and its senders
    // hear their errors.
    end();
    players().remove(window_);
}

void LocalConnectionDuty::connect(QWebEngineUrlRequestJob* job) {
    // The key is decoded after the query is split into items, so "%26" in a key stays part of it
    // rather than starting a new item.
    const QUrlQuery query(job->requestUrl());
    const QString key = query.queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded);
    if (query.queryItemValue(QStringLiteral("op")) != QLatin1String("connect") || key.isEmpty()) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const localconnection::ConnectResult result = registry().connect(window_, key);
    // Full is logged once; Taken is not. Both fail with UrlNotFound, so the page's request fails
    // instead of answering "1".
    if (result == localconnection::ConnectResult::Full) {
        sayOnce(saidFull_,
                QStringLiteral("[RufflePlayer] LocalConnection %1 not connected: the book's windows "
                               "have %2 names connected, the most they may")
                    .arg(playerprotocol::forLog(key))
                    .arg(localconnection::kMaxNames));
    }
    if (result != localconnection::ConnectResult::Connected) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The buffer is the job's child and goes with it.
    auto* answer = new QBuffer(job);
    answer->setData("1");
    job->reply("text/plain", answer);
}

// Argument order per kind: close(key), send(key, method, arguments, id), taken(message, done); any
// other kind is ignored.
void LocalConnectionDuty::message(const QString& kind, const QJsonArray& args) {
    if (kind == QLatin1String("close")) {
        registry().close(window_, args.at(0).toString());
    } else if (kind == QLatin1String("send")) {
        send(args.at(0).toString(), args.at(1).toString(), args.at(2).toString(), args.at(3).toInt());
    } else if (kind == QLatin1String("taken")) {
        if (const auto status = registry().taken(window_, args.at(0).toInt(), args.at(1).toBool())) {
            tellStatus(*status);
        }
    }
}

void LocalConnectionDuty::send(const QString& key, const QString& method, const QString& arguments, int id) {
    // Checked before the registry, so an overlong message takes no waiting slot and the sender
    // hears "error" at once.
    if (arguments.size() > localconnection::kMaxArgumentChars) {
        sayOnce(saidTooLong_,
                QStringLiteral("[RufflePlayer] LocalConnection send to %1 refused: its arguments "
                               "take more than 40 KB")
                    .arg(playerprotocol::forLog(key)));
        tellStatus({window_, id, false});
        return;
    }
    const localconnection::ConnectionRegistry::Sent sent = registry().send(window_, id, key);
    // A flooded receiver is logged here; the status that send set for it is told below.
    if (sent.full) {
        sayOnce(saidFlooded_, QStringLiteral("[RufflePlayer] LocalConnection send to %1 refused: %2 messages "
                                             "wait for its window")
                                  .arg(playerprotocol::forLog(key))
                                  .arg(localconnection::kMaxWaiting));
    }
    if (sent.status) {
        tellStatus(*sent.status);
        return;
    }
    // The receiver later answers "taken" with this message number, which registry().taken turns
    // into the sender's status.
    if (PlayerPageAccess* receiver = players().value(sent.delivery->receiver)) {
        receiver->post(
            QJsonArray{QStringLiteral("lcDeliver"), key, method, arguments, sent.delivery->message});
    }
}

void LocalConnectionDuty::end() {
    for (const localconnection::Status& status : registry().endWindow(window_)) {
        tellStatus(status);
    }
    // The flags clear with each end, so a movie loaded later logs its first refusals again.
    saidFull_ = saidFlooded_ = saidTooLong_ = false;
}

// One line for the first refusal of a kind; a flooding movie would fill the log otherwise.
void LocalConnectionDuty::sayOnce(bool& said, const QString& line) {
    // said is set either way, so each flag lets one line through until end clears it.
    if (!said) {
        player_.debug().line(line);
    }
    said = true;
}
