// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonArray>
#include <QObject>
#include <QString>
#include <functional>

// The object the player page sees through the web channel as "host". It only turns the page's calls into
// signals; RufflePlayer decides what they mean, and hands a duty's messages to that duty.
class PlayerPageHost : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Answers the questions of the duties' page scripts (duty, kind, arguments).
    void setAnswers(std::function<QString(const QString&, const QString&, const QJsonArray&)> answers) {
        answers_ = std::move(answers);
    }

public slots:
    void pageReady() { emit ready(); }
    // command, args, command, args, ... in the order the movie sent them.
    void fsCommands(const QJsonArray& commandsAndArgs) { emit commands(commandsAndArgs); }
    void reply(int id, const QString& value) { emit answered(id, value); }
    void movieStarted() { emit started(); }
    void message(const QString& text) { emit log(text); }
    // The movie's trace() lines and the player's warnings, in order (only when tracing is on).
    void traces(const QJsonArray& lines) { emit traced(lines); }
    // A message of a duty's page script to that duty (qorv.tell).
    void tell(const QString& duty, const QString& kind, const QJsonArray& args) {
        emit told(duty, kind, args);
    }
    // A question of a duty's page script to that duty (qorv.ask), answered at once.
    QString ask(const QString& duty, const QString& kind, const QJsonArray& args) {
        return answers_ ? answers_(duty, kind, args) : QString();
    }

signals:
    void ready();
    void commands(const QJsonArray& commandsAndArgs);
    void answered(int id, const QString& value);
    void started();
    void log(const QString& text);
    void traced(const QJsonArray& lines);
    void told(const QString& duty, const QString& kind, const QJsonArray& args);

private:
    std::function<QString(const QString&, const QString&, const QJsonArray&)> answers_;
};
