// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RefusalLine.h"
#include "core/Shell.h"

#include <QElapsedTimer>
#include <functional>
#include <memory>

class DebugOutput;

// Bounds how fast the books can start programs and open documents, folders and links: a movie that sends
// "exec" or "function_show", or follows a link, in a loop would otherwise fill the desktop with processes
// and browser windows; all of them draw on one budget. The first
// burst starts go at once, then one more every intervalMs; a start beyond that is refused with
// kRefused (the Windows shell's "out of resources") and said in one debug line for the whole run of
// refusals. Looking programs up is never limited.
class ProgramStarts : public Shell {
public:
    static constexpr int burst = 5;
    static constexpr qint64 intervalMs = 3000;
    static constexpr int kRefused = 0;

    // clockMs: a monotonic clock in milliseconds; the default is the process's own.
    ProgramStarts(std::unique_ptr<Shell> shell, DebugOutput& debug, std::function<qint64()> clockMs = {});

    int open(const QString& verb, const QString& file, const QString& parameters,
             const QString& workingFolder) override;
    int findExecutable(const QString& file, QString& program) override {
        return shell_->findExecutable(file, program);
    }
    int openUrl(const QString& url) override;

private:
    bool spend();

    std::unique_ptr<Shell> shell_;
    DebugOutput& debug_;
    std::function<qint64()> clockMs_;
    QElapsedTimer elapsed_;
    qint64 budgetMs_ = burst * intervalMs; // a start spends intervalMs
    qint64 last_ = 0;
    RefusalLine refusal_{QStringLiteral("Program start refused: more than %1 starts, then one every %2 ms")
                             .arg(burst)
                             .arg(intervalMs)};
};
