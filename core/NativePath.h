// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/FolderEntries.h"

#include <QHash>
#include <QString>

// Paths inside the logic keep the form the content uses: backslash separators and the content's own
// spelling of names. They become native paths here and nowhere else. On Linux a backslash becomes "/",
// and a component that does not exist with its exact case is looked up without regard to case, since the
// books were written on file systems that ignore case.
namespace nativepath {

QString toNative(const QString& path);

// toNative for several paths in a row (the places a movie may lie, tried in turn): a folder read for a
// look-up without case is read once for all of them. Meant to live for one such search, since the
// folders may change afterwards.
class Lookup {
public:
    QString toNative(const QString& path);

private:
    QString caseVariant(const QString& dir, const QString& name);

    QHash<QString, folderentries::Listing> listings_; // the folders read so far
};

} // namespace nativepath
