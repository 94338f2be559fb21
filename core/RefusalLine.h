// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/DebugOutput.h"

#include <QString>
#include <utility>

// One debug line for a run of refusals of the same kind, not one per repeated command: the line is
// written again only after the refused thing was allowed in between.
class RefusalLine {
public:
    explicit RefusalLine(QString text) : text_(std::move(text)) {}

    void refused(DebugOutput& debug) {
        if (!said_) {
            said_ = true;
            debug.line(text_);
        }
    }
    void allowed() { said_ = false; }

private:
    QString text_;
    bool said_ = false;
};
