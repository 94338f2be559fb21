// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/page/PlayerDuty.h"

class Shell;

// The movie's links (getURL, navigateToURL, a form it sends, a window it asks for, a navigation of the
// page): each is classified (BookLinks) and opened in the reader's programs, or refused with a debug line.
class LinkDuty : public PlayerDuty {
public:
    explicit LinkDuty(PlayerPageAccess& player) : player_(player) {}

    // Where the links of every player's movies are opened (browser, mail, the book's files); none: no link
    // opens. Set by the main window, which owns it.
    static void setShell(Shell* shell);

    QString name() const override { return QStringLiteral("links"); }
    void message(const QString& kind, const QJsonArray& args) override;
    bool navigation(const QUrl& url) override;

private:
    void open(const QUrl& url);

    PlayerPageAccess& player_;
};
