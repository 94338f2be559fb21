// Reading a folder's names on POSIX systems: one readdir() loop, without the per-entry file information
// that QDirIterator builds, since a look-up without case may read large folders for every path it tries.
#include "core/FolderEntries.h"

#include <QFile>

#include <cstring>
#include <dirent.h>

namespace folderentries {

QStringList names(const QString& folder) {
    QStringList entries;
    if (folder.contains(QChar(0))) {
        return entries; // no such folder; the name must not be cut short at the NUL
    }
    const QByteArray path = QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder);
    DIR* dir = ::opendir(path.constData());
    if (dir == nullptr) {
        return entries;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0) {
            entries << QFile::decodeName(name);
        }
    }
    ::closedir(dir);
    return entries;
}

} // namespace folderentries
