// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// A first look at a movie file before it is handed to the player, so that a missing, unreadable or
// damaged movie is reported in plain words instead of an empty window. It also finds the movie's
// background colour, which the stage must take over from the bootstrap movie, and whether the movie holds
// the name of the pop-up command (the program then keeps a player ready for its pop-ups).
struct MovieFileInfo {
    QString problem;         // empty when the movie looks playable
    QString backgroundColor; // "#rrggbb", or empty when the movie names none
    bool opensPopUps = false;
    int stageWidth = 0; // the movie's stage in pixels, 0 when unknown
    int stageHeight = 0;
};

MovieFileInfo inspectMovieFile(const QString& nativePath);
MovieFileInfo inspectMovieData(const QByteArray& data);
