// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// Flash's own file of a local shared object (".sol"): a header naming the object, then its members in
// AMF0, each followed by a zero byte. The player writes these files; the host only checks that one it reads
// back is whole before the movie sees it, so that a damaged file can be set aside instead.
namespace solfile {

// True when bytes are one complete .sol file: the header's length field equals the rest of the file, the
// members and every value nested in them end where the file ends, nothing is cut short and no length
// field reaches past the end. Files in AMF3 (written by ActionScript 3 movies) are taken on their header.
bool isWellFormed(const QByteArray& bytes);

} // namespace solfile
