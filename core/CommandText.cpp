// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/CommandText.h"

namespace commandtext {

// For "save@@@a@@@b" this gives before "save" and after "a@@@b", so later separators stay for the
// handler.
Split splitAtFirst(const QString& text, const QString& separator) {
    const qsizetype at = text.indexOf(separator);
    if (at < 0) {
        return {text, QString(), false};
    }
    return {text.left(at), text.mid(at + separator.size()), true};
}

// The found flag is dropped, so "save" and "save@@@" both give name "save" with empty parameters.
SubCommand subCommand(const QString& args) {
    const Split split = splitAtFirst(args);
    return {split.before, split.after};
}

QString slashesToBackslashes(QString text) {
    return text.replace(QLatin1Char('/'), QLatin1Char('\\'));
}

} // namespace commandtext
