#pragma once

#include <QString>
#include <QStringList>

namespace folderentries {

// The names in a folder ("." and ".." left out) in the order the file system gives them; empty when the
// folder cannot be read. Only the folder is read, not each entry: hidden names, links (dangling ones too)
// and special files are all there. An empty folder name is the current folder.
QStringList names(const QString& folder);

} // namespace folderentries
