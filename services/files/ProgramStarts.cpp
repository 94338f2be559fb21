// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/files/ProgramStarts.h"

#include <algorithm>

ProgramStarts::ProgramStarts(std::unique_ptr<Shell> shell, DebugOutput& debug,
                             std::function<qint64()> clockMs)
    : shell_(std::move(shell)), debug_(debug), clockMs_(std::move(clockMs)) {
    // Without a given clock, the object times itself from construction; the lambda reads its own
    // timer member.
    if (!clockMs_) {
        elapsed_.start();
        clockMs_ = [this] { return elapsed_.elapsed(); };
    }
    last_ = clockMs_();
}

bool ProgramStarts::spend() {
    const qint64 now = clockMs_();
    // The budget refills with elapsed time, capped at burst starts. For example, it starts at
    // 15000 ms; five quick starts spend it to 0 and a sixth is refused; 3000 ms later one more is
    // allowed. A clock that goes backwards adds nothing.
    budgetMs_ = std::min(burst * intervalMs, budgetMs_ + std::max<qint64>(0, now - last_));
    last_ = now;
    // A refusal spends nothing, so time keeps refilling the budget.
    if (budgetMs_ < intervalMs) {
        refusal_.refused(debug_);
        return false;
    }
    budgetMs_ -= intervalMs;
    refusal_.allowed();
    return true;
}

int ProgramStarts::open(const QString& verb, const QString& file, const QString& parameters,
                        const QString& workingFolder) {
    return spend() ? shell_->open(verb, file, parameters, workingFolder) : kRefused;
}

int ProgramStarts::openUrl(const QString& url) {
    return spend() ? shell_->openUrl(url) : kRefused;
}
