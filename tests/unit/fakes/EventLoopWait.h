// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

// Waiting in a test the way the program waits: in a running event loop that sleeps in poll() until
// something is due.
//
// QTest::qWaitFor and QTest::qWait do one pass of the event loop, then sleep 10 ms, and so on. The web
// engine runs one task of its own per pass, so a test thread could run at most about a hundred of them
// a second. With two players drawing sixty frames a second each, the engine's drawing tasks alone filled
// that, and a pop-up's file requests, which wait behind them, were never started: "the pop-up's movie
// never spoke". The program itself never waits that way.
namespace testwait {

// Runs the event loop until predicate() holds, checking it every 10 ms; false if it still does not hold
// after timeoutMs.
template <typename Predicate> [[nodiscard]] bool waitFor(Predicate predicate, int timeoutMs = 5000) {
    if (predicate()) {
        return true;
    }
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (predicate()) {
            loop.quit();
        }
    });
    check.start(10);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return predicate();
}

// Runs the event loop for ms milliseconds.
inline void wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace testwait
