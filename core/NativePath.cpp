// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/NativePath.h"

#include <QFileInfo>
#include <QStringList>

#include <vector>

namespace {

constexpr qsizetype kMaxPathLength = 4096;

QString joined(const QString& dir, const QString& name) {
    if (dir.isEmpty()) {
        return name;
    }
    return dir.endsWith(QLatin1Char('/')) ? dir + name : dir + QLatin1Char('/') + name;
}

} // namespace

namespace nativepath {

QString toNative(const QString& path) {
    return Lookup().toNative(path);
}

QString Lookup::caseVariant(const QString& dir, const QString& name) {
    auto listing = listings_.find(dir);
    if (listing == listings_.end()) {
        listing = listings_.insert(dir, folderentries::Listing(dir));
    }
    return listing->caseVariant(name);
}

// The same code serves every OS: "/" is a separator everywhere, and on a file system that ignores case
// the name as written already exists, so the case-insensitive look-up is never needed there.
QString Lookup::toNative(const QString& path) {
    QString slashes = QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // No file system takes a NUL in a name: such a path names nothing, with or without regard to case.
    if (slashes.contains(QChar(0))) {
        return slashes;
    }
    // The usual case, a path that exists as written: every component then exists with its exact case, so
    // one look-up answers for all of them.
    if (slashes.size() <= kMaxPathLength && !slashes.isEmpty() && QFileInfo::exists(slashes)) {
        return slashes;
    }
    QStringList parts = slashes.split(QLatin1Char('/'));
    const bool absolute = parts.size() > 1 && parts.front().isEmpty();

    // The folders the components name, as the walk below builds them, up to the longest possible path.
    // A path resolves only through folders that resolve, so the components that exist as written are a
    // leading run of them: a binary search finds where it ends, with a look-up per halving instead of one
    // per component.
    std::vector<qsizetype> component; // index into parts of each folder's last component
    std::vector<qsizetype> length;    // each folder is built.left(length)
    QString built = absolute ? QStringLiteral("/") : QString();
    for (qsizetype i = absolute ? 1 : 0; i < parts.size(); ++i) {
        if (parts[i].isEmpty()) {
            continue;
        }
        const bool separator = !built.isEmpty() && !built.endsWith(QLatin1Char('/'));
        if (built.size() + (separator ? 1 : 0) + parts[i].size() > kMaxPathLength) {
            break;
        }
        if (separator) {
            built += QLatin1Char('/');
        }
        built += parts[i];
        component.push_back(i);
        length.push_back(built.size());
    }
    size_t exact = 0; // the folders [0, exact) exist as written
    for (size_t low = 0, high = length.size(); low < high;) {
        const size_t middle = low + (high - low) / 2;
        if (QFileInfo::exists(built.left(length[middle]))) {
            exact = low = middle + 1;
        } else {
            high = middle;
        }
    }

    // From the first component that does not exist as written: look it up without regard to case.
    QString dir = exact > 0 ? built.left(length[exact - 1]) : (absolute ? QStringLiteral("/") : QString());
    const qsizetype first = exact < component.size() ? component[exact] : parts.size();
    bool missing = false;
    for (qsizetype i = first; i < parts.size(); ++i) {
        QString& part = parts[i];
        if (part.isEmpty() || missing) {
            continue; // a doubled separator stays doubled; below a missing component nothing is looked up
        }
        QString full = joined(dir, part);
        // Once a component is missing nothing below it can be found: keep the rest as written. A path longer
        // than any file system takes cannot exist either, so hostile input with many components costs
        // linear time.
        missing = full.size() > kMaxPathLength || !QFileInfo::exists(full);
        if (missing && part != QLatin1String(".") && part != QLatin1String("..") &&
            full.size() <= kMaxPathLength) {
            const QString variant = caseVariant(dir, part);
            if (!variant.isNull()) {
                part = variant;
                full = joined(dir, part);
                missing = !QFileInfo::exists(full);
            }
        }
        dir = full;
    }
    return parts.join(QLatin1Char('/'));
}

} // namespace nativepath
