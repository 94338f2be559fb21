// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "check/CheckTypes.h"

#include <QByteArray>
#include <QJsonObject>

// The check's two outputs: a report for people to read and a JSON document for scripts (its schema is in
// docs/check.md; "schema" names its version).
namespace checkreport {

inline constexpr int kSchemaVersion = 1;

struct Summary {
    int found = 0; // books found
    int checked = 0;
    bool interrupted = false;
    QStringList unreadable; // paths that named no book
};

QString text(const QList<bookcheck::BookReport>& books, const Summary& summary);
QString bookText(const bookcheck::BookReport& book);
QByteArray json(const QList<bookcheck::BookReport>& books, const Summary& summary);
QJsonObject bookJson(const bookcheck::BookReport& book);

} // namespace checkreport
