// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/movie/MovieScan.h"

#include <QSet>

// Collects what the scripts of one movie hold, each thing once, within the movie's bounds.
namespace movie {

class FactCollector {
public:
    explicit FactCollector(MovieFacts& facts) : facts_(facts) {}

    void string(const QString& text);
    void fscommand(const QString& command, const QString& args, bool argsKnown);
    void url(UrlAction::Kind kind, const QString& url, const QString& target);
    // Counts actions; false once the movie has more than it may.
    bool action();
    bool tooManyActions() const { return facts_.actionCount > kMaxActions; }
    MovieFacts& facts() { return facts_; }

private:
    MovieFacts& facts_;
    QSet<QString> strings_;
    QSet<QString> seen_; // fscommands and addresses
};

// Reads one block of ActionScript 1/2 actions (a frame's, a button's, a clip event's).
void scanActions(const char* data, qsizetype size, FactCollector& collector);

// The strings of an ABC block's constant pool.
void scanAbc(const char* data, qsizetype size, FactCollector& collector);

} // namespace movie
