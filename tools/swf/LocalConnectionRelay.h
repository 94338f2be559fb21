// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/swf/Actions.h"

// LocalConnection between the windows of a book. The engine joins connections only inside one player, and
// every window is a player of its own, so the page carries what the engine cannot: the bootstrap gives
// LocalConnection.prototype (in each of the engine's two sets of built-in objects) a connect, send and
// close that keep the engine's own and also tell the page:
//   connect(name): the engine's connect, then kRelayConnect(name) answers the connection's key (false when
//       another window of the book has the name: the connect fails and the engine's is closed again);
//   send(name, method, ...): kRelaySend(name, method, [arguments], id) answers "here" (a name of this
//       window: the engine's send), "sent" (to another window: onStatus follows through kRelayStatusCallback
//       with id) or "refused" (send returns false);
//   close(): kRelayClose(key), then the engine's close.
// The page delivers what another window sent through kRelayDeliverCallback(key, method, arguments), which
// answers whether this window has the key connected.
namespace swf {

inline constexpr const char* kRelayConnect = "qorv.lcConnect";
inline constexpr const char* kRelaySend = "qorv.lcSend";
inline constexpr const char* kRelayClose = "qorv.lcClose";
inline constexpr const char* kRelayDeliverCallback = "__qorv_lcDeliver";
inline constexpr const char* kRelayStatusCallback = "__qorv_lcStatus";

// Makes the relay's shared state (the connections of this window, the sends waiting for their status, the
// page's ExternalInterface) into the register registry.
void makeRelayRegistry(Actions& a, Register registry);
// Gives the LocalConnection.prototype of the set of built-in objects the code runs with the relay's
// methods, sharing the registry in its register; scratch is a register the code may use.
void relayLocalConnections(Actions& a, Register registry, Register scratch);
// Registers kRelayDeliverCallback and kRelayStatusCallback with ExternalInterface.
void addRelayCallbacks(Actions& a);

} // namespace swf
