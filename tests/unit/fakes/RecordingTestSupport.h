#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QTimer>

#include <functional>

namespace recordingtest {

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the event loop until done() holds; false after a few seconds without it.
// Between looks it sleeps in the event loop (processEvents() with a time limit would not wait).
inline bool processEventsUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(5000);
    QTimer look;
    look.start(5);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

} // namespace recordingtest
