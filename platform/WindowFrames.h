// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <optional>

class QWindow;

// What the window manager does around a top-level window, where Qt leaves it open. Each OS folder
// provides these for the GUI; CMake picks the folder.
namespace platform {

// The frame the window manager puts (or will put) around the window: left, top, right, bottom. Asked
// before the window is shown, so that its outer geometry can be set without a jump once it is. nullopt
// when the window manager does not tell (none runs, or it does not answer in time).
std::optional<QMargins> windowFrame(QWindow* window);

// Makes window belong to owner: the window manager keeps it above its owner while both are shown,
// without making it modal.
void setWindowOwner(QWindow* window, QWindow* owner);

// Raises the window above the other ordinary windows and gives it the focus, as a taskbar would: the
// window manager does not take it for a program stealing the focus. Its native window stays the same
// (changing Qt's stay-on-top flag would make a new one). False when the platform cannot; the caller then
// asks Qt.
bool bringToFront(QWindow* window);

} // namespace platform
