// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <span>

// ActionScript 3 code names the engine's classes by package and name in the constant pool of its ABC
// (a DoABC tag). Where the player must answer for one of those classes itself (the engine's are built in
// and sealed), the movie's references to it are renamed, in the same package, to a name that a script of
// the player's defines; the rest of the code is left byte for byte as it was.
namespace movie {

struct ClassRename {
    QByteArrayView package; // "flash.system"
    QByteArrayView name;    // "Capabilities"
    QByteArrayView renamed; // the name the player's script defines in the same package
};

// The ABC block with its references to the classes renamed: a name in the package itself, and a name
// looked up in a set of namespaces that holds the package (as a compiler writes an imported name). Empty
// when it names none of them, or when its constant pool cannot be read (the block is then left as it is).
QByteArray renamedAbc(QByteArrayView abc, std::span<const ClassRename> renames);

// Renames the references in every DoABC tag of a movie file (uncompressed or compressed) in place, and
// puts the prelude (an ABC block) in a lazy DoABC tag before the movie's first. Answers whether it renamed
// any; the movie is then uncompressed. A file that is no movie, or one too damaged to read, is left.
bool renameClasses(QByteArray& movie, std::span<const ClassRename> renames, QByteArrayView preludeAbc);

} // namespace movie
