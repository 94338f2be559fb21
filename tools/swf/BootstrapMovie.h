// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/swf/PlayerValues.h"

#include <cstdint>
#include <vector>

// The fixed movie the player starts with. It gives the page the variable access Ruffle lacks, through
// ExternalInterface callbacks that outlive the book replacing _level0:
//   kBootstrapSetCallback(name, value) sets a variable and answers true;
//   kBootstrapGetCallback(name) answers a variable's value;
//   kBootstrapBoundsCallback(path, area) answers where a clip shows on the stage.
// It also gives the books of version 7 and later a PrintJob class that hands its calls to the page's
// functions kBootstrapPrintStart, kBootstrapPrintAdd and kBootstrapPrintSend, and both sets of built-in
// objects the values of the books' player (PlayerValues.h; the reader's screen size in pixels passed as
// kBootstrapScreenWidth and kBootstrapScreenHeight): its own set of version 7 and later, and the set of
// the movies up to version 6 through valuesMovie(), a movie of version 6 whose URL the page passes as
// kBootstrapValuesVariable and which the bootstrap plays in a clip before it loads the book. Both sets
// also get the LocalConnection relay between the book's windows (LocalConnectionRelay.h).
// Then it loads the book whose URL the page passes as the FlashVars variable kBootstrapBookVariable into
// _level0 (without that variable it only waits), and stops.
//
// Ruffle copies every key of the old _level0, its own and the inherited ones, onto the movie that replaces
// it. So the book is loaded with a MovieClipLoader whose listener Ruffle calls right after the copy, before
// the book's first frame: it deletes every own key of the new _level0 and gives it the keys a fresh level 0
// has, in their order: kBootstrapVariableCount name/value pairs passed in kBootstrapNamePrefix<i> and
// kBootstrapValuePrefix<i>, of which the first kBootstrapFirstCount (the book URL's query, then its
// FlashVars) come before $version and the rest (variables set before the movie ran) after it. Then it calls
// the page's function kBootstrapHandedOverFunction through ExternalInterface.
namespace swf {

inline constexpr const char* kBootstrapSetCallback = "__qorv_set";
inline constexpr const char* kBootstrapGetCallback = "__qorv_get";
inline constexpr const char* kBootstrapBoundsCallback = "__qorv_bounds";
inline constexpr const char* kBootstrapPrintStart = "qorv.printStart";
inline constexpr const char* kBootstrapPrintAdd = "qorv.printAdd";
inline constexpr const char* kBootstrapPrintSend = "qorv.printSend";
inline constexpr const char* kBootstrapHandedOverFunction = "qorv.handedOver";
inline constexpr const char* kBootstrapBookVariable = "__qorv_book";
inline constexpr const char* kBootstrapProbeClip = "__qorv_probe";
inline constexpr const char* kBootstrapVariableCount = "__qorv_count";
inline constexpr const char* kBootstrapFirstCount = "__qorv_first";
inline constexpr const char* kBootstrapScreenWidth = kScreenWidthField;
inline constexpr const char* kBootstrapScreenHeight = kScreenHeightField;
inline constexpr const char* kBootstrapValuesVariable = "__qorv_values";
inline constexpr const char* kBootstrapValuesClip = "__qorv_values_clip";
inline constexpr const char* kBootstrapRelayRegistry = "__qorv_lcs";
inline constexpr const char* kBootstrapNamePrefix = "__qorv_k";
inline constexpr const char* kBootstrapValuePrefix = "__qorv_v";

std::vector<std::uint8_t> bootstrapMovie();
std::vector<std::uint8_t> valuesMovie();

} // namespace swf
