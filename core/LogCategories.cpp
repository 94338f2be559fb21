// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/LogCategories.h"

// Each category shows only warnings and worse by default; its debug and info lines need a logging
// rule.
Q_LOGGING_CATEGORY(lcPlayer, "qorv.player", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFiles, "qorv.files", QtWarningMsg)
Q_LOGGING_CATEGORY(lcRecording, "qorv.recording", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPopups, "qorv.popups", QtWarningMsg)
Q_LOGGING_CATEGORY(lcDialogs, "qorv.dialogs", QtWarningMsg)
Q_LOGGING_CATEGORY(lcShelf, "qorv.shelf", QtWarningMsg)
