// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/NetworkReads.h"
#include "player/PlayerWebProfile.h"

#include <QJsonArray>
#include <QObject>
#include <QString>

// The object the player page sees through the web channel as "host". It only turns the page's calls into
// signals; RufflePlayer decides what they mean.
class PlayerPageHost : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

public slots:
    void pageReady() { emit ready(); }
    // command, args, command, args, ... in the order the movie sent them.
    void fsCommands(const QJsonArray& commandsAndArgs) { emit commands(commandsAndArgs); }
    void reply(int id, const QString& value) { emit answered(id, value); }
    void movieStarted() { emit started(); }
    void message(const QString& text) { emit log(text); }
    // The movie's trace() lines and the player's warnings, in order (only when tracing is on).
    void traces(const QJsonArray& lines) { emit traced(lines); }
    // The context menu the reader opened: its items' texts, "|" between them, "-" for a separator.
    void menuShown(const QString& items) { emit menu(items); }
    // A link the movie followed (getURL, navigateToURL, a form it sent), absolute.
    void openLink(const QString& url) { emit link(url); }
    // The pictures of the pages a print took (PNG in base64, an empty one for a page that shows nothing),
    // or none and why not.
    void printCaptured(const QString& token, const QJsonArray& pages, const QString& problem) {
        emit captured(token, pages, problem);
    }
    // The reader chose Print in the player's menu.
    void menuPrint() { emit printChosen(); }
    // The body of a POST the page is about to ask the host to send; answers the token that names it.
    QString keepBody(const QString& base64) {
        return PlayerWebProfile::instance().network().keepBody(QByteArray::fromBase64(base64.toLatin1()));
    }

signals:
    void ready();
    void commands(const QJsonArray& commandsAndArgs);
    void answered(int id, const QString& value);
    void started();
    void log(const QString& text);
    void traced(const QJsonArray& lines);
    void menu(const QString& items);
    void link(const QString& url);
    void captured(const QString& token, const QJsonArray& pages, const QString& problem);
    void printChosen();
};
