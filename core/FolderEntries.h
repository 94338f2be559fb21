// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace folderentries {

// The names in a folder ("." and ".." left out) in the order the file system gives them; empty when the
// folder cannot be read. Only the folder is read, not each entry: hidden names, links (dangling ones too)
// and special files are all there. An empty folder name is the current folder.
QStringList names(const QString& folder);

// The same names, read once and kept as the file system stores them, to look names up in without regard to
// case. Only the entries that may match a name are turned into text: a look-up without case may read large
// folders for every path it tries.
class Listing {
public:
    explicit Listing(const QString& folder);

    // The entry whose name equals name without regard to case; of several, the first by code units, so that
    // the answer does not depend on the order the file system lists them in. Null when none does.
    QString caseVariant(const QString& name) const;

private:
    QByteArray names_; // each name followed by a NUL
};

} // namespace folderentries
