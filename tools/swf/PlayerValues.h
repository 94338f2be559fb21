// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/swf/Actions.h"

#include <span>

// What the books' player, the Flash control in a Windows desktop program on a Korean system, told a movie
// about itself, where that is also true of this viewer. The engine answers for a Linux stand-alone player
// that can do nothing (no sound, no printing, no input method), and books branch on these values: a
// worksheet hides its print button, a narrated page says "no sound", a start page checks $version.
namespace swf {

struct PlayerValue {
    const char* name;
    Value value;
};

inline constexpr const char* kPlayerVersion = "WIN 32,0,0,465";
inline constexpr const char* kPlayerSandboxType = "localTrusted";

// The System.capabilities properties that differ from the engine's. language, screenDPI, screenColor,
// pixelAspectRatio, cpuArchitecture and maxLevelIDC stay the engine's (the reader's language, and what the
// control gave too); the screen size is the reader's real screen, given to the movie at its start.
std::span<const PlayerValue> playerCapabilities();

// System.capabilities.serverString: the parts around the screen size and the language.
inline constexpr const char* kServerStringHead =
    "A=t&SA=t&SV=t&EV=t&MP3=t&AE=t&VE=t&ACC=t&PR=t&SP=t&SB=f&DEB=f&V=WIN%2032%2C0%2C0%2C465"
    "&M=Adobe%20Windows&R=";
inline constexpr const char* kServerStringMiddle = "&COL=color&AR=1.0&OS=Windows%2010&ARCH=x86&L=";
inline constexpr const char* kServerStringTail =
    "&IME=t&PR32=t&PR64=t&PT=ActiveX&AVD=f&LFD=f&WD=f&TLS=t&ML=5.1&DP=72";

// The names, on the object in the register holder, of the reader's screen size in pixels (numbers as text;
// none or 0 keeps the engine's).
inline constexpr const char* kScreenWidthField = "__qorv_sw";
inline constexpr const char* kScreenHeightField = "__qorv_sh";

// Gives the built-in objects the script runs with (the engine keeps one set for movies up to version 6 and
// one for later ones) these values: System.capabilities, System.security.sandboxType and getVersion().
// scratch is a register the code may use.
void givePlayerValues(Actions& a, Register holder, Register scratch);

} // namespace swf
