// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/notes/NarrowTextFile.h"

#include "core/CodePage.h"
#include "core/DurableFile.h"

namespace narrowtextfile {

QByteArray textModeBytes(const QString& text) {
    // LF is a single byte that never occurs inside a double-byte character of the code page, so the
    // bytes can be expanded after the conversion.
    return codepage::toNarrow(text).replace("\n", "\r\n");
}

bool replace(const QString& nativePath, const QByteArray& bytes, QString* error) {
    DurableFile file(nativePath);
    if (!file.open() || !file.write(bytes) || !file.commit()) {
        if (error) {
            *error = file.errorString();
        }
        return false;
    }
    return true;
}

} // namespace narrowtextfile
