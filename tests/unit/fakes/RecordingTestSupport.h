// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EventLoopWait.h"
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

#include <functional>

namespace recordingtest {

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the event loop until done() holds; false after a few seconds without it.
inline bool processEventsUntil(const std::function<bool()>& done) {
    return testwait::waitFor(done, 5000);
}

} // namespace recordingtest
