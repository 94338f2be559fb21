// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// ActionScript 3 movies read their player in flash.system.Capabilities and Security.sandboxType, classes
// built into the engine that answer for a Linux plug-in ("PlugIn", "Windows 8" on some builds, no
// printing, "localWithFile"). Before the engine gets an AS3 movie, its references to the two classes are
// renamed to objects a script of the player defines (tools/swf/PlayerValues.h): the values of the control
// the books were made for, and the engine's own for everything else.
namespace playervalues {

// Rewrites an ActionScript 3 movie file in place; answers whether it changed it (the movie is then
// uncompressed). A movie that reads neither class is left as it is.
bool rewriteActionScript3(QByteArray& movie);

} // namespace playervalues
