// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/page/PlayerDuty.h"

// LocalConnection between the windows of a book: the page script (qorv-localconnection.js) asks for each
// name a movie connects ("/.qorv-localconnection?op=connect&key=..." answers "1", or fails when another
// window has the name), tells of closes and of sends to names of other windows, and hands this window's
// movie what the others sent. One registry for all players of the program; a window's names and messages
// end with its movie.
class LocalConnectionDuty : public PlayerDuty {
public:
    explicit LocalConnectionDuty(PlayerPageAccess& player);
    ~LocalConnectionDuty() override;

    static constexpr const char* localConnectionPath = "/.qorv-localconnection";

    QString name() const override { return QStringLiteral("localconnection"); }
    void message(const QString& kind, const QJsonArray& args) override;
    void pageLost() override { end(); }
    void unloading() override { end(); }
    void released() override { end(); }

private:
    void connect(QWebEngineUrlRequestJob* job);
    void send(const QString& key, const QString& method, const QString& arguments, int id);
    void end();
    void sayOnce(bool& said, const QString& line);

    PlayerPageAccess& player_;
    const int window_;
    bool saidFull_ = false;
    bool saidFlooded_ = false;
    bool saidTooLong_ = false;
};
