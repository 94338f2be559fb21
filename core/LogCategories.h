// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

// The program's own log categories. They are quiet by default; QT_LOGGING_RULES turns them on, for
// instance QT_LOGGING_RULES="qorv.*.debug=true". The commands' debug lines do not go through these.
Q_DECLARE_LOGGING_CATEGORY(lcPlayer)    // qorv.player: movies handed to the player, the page's state
Q_DECLARE_LOGGING_CATEGORY(lcFiles)     // qorv.files: files copied out and documents opened
Q_DECLARE_LOGGING_CATEGORY(lcRecording) // qorv.recording: recordings started, stopped, written
Q_DECLARE_LOGGING_CATEGORY(lcPopups)    // qorv.popups: movies opened in pop-ups and the main window
Q_DECLARE_LOGGING_CATEGORY(lcDialogs)   // qorv.dialogs: what each box, file dialog and context menu shows
Q_DECLARE_LOGGING_CATEGORY(lcShelf)     // qorv.shelf: the books the shelf shows, where, and their pictures
