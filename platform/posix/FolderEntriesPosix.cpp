// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a folder's names on POSIX systems: one readdir() loop, without the per-entry file information
// that QDirIterator builds, since a look-up without case may read large folders for every path it tries.
#include "core/FolderEntries.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <string_view>

namespace folderentries {

namespace {

// Calls take(name) for each name in the folder but "." and "..".
template <typename Take> void forEachName(const QString& folder, Take take) {
    if (folder.contains(QChar(0))) {
        return; // no such folder; the name must not be cut short at the NUL
    }
    const QByteArray path = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    DIR* dir = ::opendir(path.constData());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) {
            take(name);
        }
    }
    ::closedir(dir);
}

bool isAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

QStringList names(const QString& folder) {
    QStringList entries;
    forEachName(folder, [&entries](const char* name) { entries << QFile::decodeName(name); });
    return entries;
}

Listing::Listing(const QString& folder) {
    forEachName(folder, [this](const char* name) { names_.append(name, qsizetype(std::strlen(name)) + 1); });
}

QString Listing::caseVariant(const QString& name) const {
    // Two names in ASCII are equal without regard to case exactly when they are equal with A-Z taken as a-z,
    // so those entries are compared as bytes. Any other entry is compared as text: a few characters outside
    // ASCII fold to ASCII letters (KELVIN SIGN to "k").
    const QByteArray bytes = name.toUtf8();
    const bool asciiName = isAscii(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    QString found;
    const char* const end = names_.constData() + names_.size();
    for (const char* next = names_.constData(); next < end;) {
        const std::string_view entry(next);
        next += entry.size() + 1;
        if (asciiName && isAscii(entry) &&
            qstrnicmp(entry.data(), qsizetype(entry.size()), bytes.constData(), bytes.size()) != 0) {
            continue;
        }
        const QString text = QFile::decodeName(entry.data());
        if (text.compare(name, Qt::CaseInsensitive) == 0 && (found.isNull() || text < found)) {
            found = text;
        }
    }
    return found;
}

} // namespace folderentries
