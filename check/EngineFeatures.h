// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/movie/MovieScan.h"

#include <QString>
#include <span>

// The features a movie may use that the engine (Ruffle inside the web engine) does not have, or that this
// viewer carries out in a way of its own: one table, which docs/check.md lists for the book keepers.
// Each row says how a movie shows that it uses the feature and whether the book then still plays.
namespace enginefeatures {

struct Feature {
    const char* id;
    bool problem; // true: the book does not play as made; false: a note
    bool (*uses)(const movie::MovieFacts& facts);
    const char* text; // the verdict's line, translated in the "BookCheck" context
};

std::span<const Feature> table();

QString text(const Feature& feature);

} // namespace enginefeatures
