// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The books the check's paths name: a book as the viewer opens one (its program, its movie, its folder)
// or a folder tree holding many, found by the shelf's rules in every folder down to kMaxDepth below the
// path. Links to folders are not followed, so the search stays inside the tree and cannot go round.
namespace bookfinder {

inline constexpr int kMaxDepth = 6;
inline constexpr int kMaxFolders = 20000;

struct Found {
    QStringList books;      // stand-in executable paths, each once, in the order found
    QStringList unreadable; // paths that name nothing readable
};

Found find(const QStringList& paths);

} // namespace bookfinder
