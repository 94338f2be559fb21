// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/CommandQueue.h"

#include "core/QorvError.h"

#include <exception>
#include <new>

CommandQueue::CommandQueue(Dialogs& dialogs, DebugOutput& debug, QString errorCaption, Handler handler)
    : dialogs_(dialogs), debug_(debug), errorCaption_(std::move(errorCaption)), handler_(std::move(handler)) {
}

// A full stop is added after any last character whose code lies above '.', so "Disk full" becomes
// "Disk full.", while "Done." and "Done!" stay as they are, since '!' lies below '.'; empty text
// stays empty.
QString CommandQueue::errorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.') {
        return message + QLatin1Char('.');
    }
    return message;
}

namespace {
// Two bytes per UTF-16 code unit, counted over both strings; this is only the measure the cap is
// checked against.
qsizetype textBytes(const QString& command, const QString& args) {
    return (command.size() + args.size()) * qsizetype(sizeof(QChar));
}
} // namespace

void CommandQueue::submit(const QString& command, const QString& args) {
    if (busy_) {
        // The command running now is waiting; this one runs after it, if there is room.
        const qsizetype bytes = textBytes(command, args);
        // Written as a subtraction, so adding bytes can never overflow; pendingBytes_ is only
        // increased within the cap, so the right-hand side is never negative.
        if (pending_.size() >= maxPending || bytes > maxPendingBytes - pendingBytes_) {
            dropped_.refused(debug_);
            return;
        }
        pending_.emplace_back(command, args);
        pendingBytes_ += bytes;
        return;
    }
    // Set before running, so a command that arrives while this one waits with the event loop
    // spinning is queued instead of nesting.
    busy_ = true;
    run(command, args);
    // Drains the queue, including any commands that arrive while a queued one waits, before busy_
    // is cleared.
    while (!pending_.empty()) {
        auto [nextCommand, nextArgs] = std::move(pending_.front());
        pending_.pop_front();
        pendingBytes_ -= textBytes(nextCommand, nextArgs);
        run(nextCommand, nextArgs);
    }
    busy_ = false;
    dropped_.allowed();
}

void CommandQueue::run(const QString& command, const QString& args) {
    runShowingErrors(dialogs_, errorCaption_, [&] { handler_(command, args); });
}

// The catches run from most to least specific: a QorvError gives its own message, bad_alloc a
// fixed text, any other std::exception its what(), and anything else an empty box text.
void CommandQueue::runShowingErrors(Dialogs& dialogs, const QString& caption,
                                    const std::function<void()>& work) {
    try {
        work();
    } catch (const QorvError& e) {
        dialogs.errorBox(caption, errorBoxText(e.message()));
    } catch (const std::bad_alloc&) {
        dialogs.errorBox(caption, errorBoxText(QStringLiteral("Out of memory")));
    } catch (const std::exception& e) {
        dialogs.errorBox(caption, errorBoxText(QString::fromUtf8(e.what())));
    } catch (...) {
        dialogs.errorBox(caption, QString());
    }
}
