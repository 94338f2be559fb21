// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// ActionScript 3's LocalConnection is a class of the engine's that joins only the connections of its own
// window. Before the engine gets an AS3 movie, its references to flash.net.LocalConnection are renamed to
// a subclass the player's relay script defines (tools/swf/LocalConnectionRelay.h), which carries calls to
// the book's other windows through the page, as the bootstrap does for ActionScript 2.
namespace localconnection {

// Rewrites an ActionScript 3 movie file in place; answers whether it changed it (the movie is then
// uncompressed). A movie that names no LocalConnection is left as it is.
bool rewriteActionScript3(QByteArray& movie);

} // namespace localconnection
