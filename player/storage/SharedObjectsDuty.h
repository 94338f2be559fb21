// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/page/PlayerDuty.h"

// The movies' local shared objects. The engine keeps them in the page's local storage, which the page
// script (qorv-storage.js) puts the host in the place of: "get" answers the object's .sol file in base64
// (or fails when there is none), "put" stores one and answers "1" once it is on the medium (or fails, and
// the movie's flush() returns false), "delete" removes one. The page waits for each answer, as Flash did,
// so that flush() and getLocal() stay synchronous for the movie; every window of a book reads what the
// others wrote.
class SharedObjectsDuty : public PlayerDuty {
public:
    explicit SharedObjectsDuty(PlayerPageAccess& player);

    // The players keep the shared objects of the book whose start movie is startMovie (a native path) below
    // dataFolder (sharedobjects::bookFolder, worked out when a movie first asks, not at start-up). Until
    // it is set, a movie's shared objects live as long as its player.
    static void setBook(const QString& dataFolder, const QString& startMovie);

    // The path a player page asks for its shared objects under, after its own first segment.
    static constexpr const char* sharedObjectsPath = "/.qorv-shared-objects";

    QString name() const override { return QStringLiteral("storage"); }
};
