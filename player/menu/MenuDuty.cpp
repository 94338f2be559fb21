// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/menu/MenuDuty.h"

#include "core/LogCategories.h"

void MenuDuty::message(const QString& kind, const QJsonArray& args) {
    // The items' texts, "|" between them, "-" for a separator.
    if (kind == QLatin1String("shown")) {
        qCDebug(lcDialogs).noquote() << "menu" << args.at(0).toString();
    }
}
