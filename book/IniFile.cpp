// SPDX-License-Identifier: GPL-3.0-or-later
#include "book/IniFile.h"

#include "core/CodePage.h"

#include <QFile>
#include <QStringList>

// A file that cannot be opened or is larger than kMaxFileSize is never parsed, which leaves no
// sections and every readString returning its default.
IniFile::IniFile(const QString& nativePath) {
    QFile file(nativePath);
    if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxFileSize) {
        // Not the limit: QIODevice::read allocates all it is asked for before it reads.
        parse(file.read(file.size()));
    }
}

IniFile IniFile::fromBytes(const QByteArray& bytes) {
    IniFile ini;
    ini.parse(bytes);
    return ini;
}

void IniFile::parse(const QByteArray& bytes) {
    static const QByteArray bom("\xEF\xBB\xBF");
    // The byte-order mark is dropped before the UTF-8 decoding; without it the bytes go through
    // the narrow code page.
    const QString text =
        bytes.startsWith(bom) ? QString::fromUtf8(bytes.mid(bom.size())) : codepage::fromNarrow(bytes);
    Section* current = nullptr;
    bool currentIsDuplicate = false;
    // Lines are split on '\n' only; trimming then removes a trailing '\r', so CRLF files read the
    // same.
    for (QString line : text.split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // "[ Main ]" names "Main". A line without ']' takes everything after '[' as the name.
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed();
            current = nullptr;
            currentIsDuplicate = false;
            for (Section& s : sections_) {
                if (s.name.compare(name, Qt::CaseInsensitive) == 0) {
                    currentIsDuplicate = true; // only the first section of a name is ever read
                    break;
                }
            }
            // For a duplicate section, current stays null, so its key lines are skipped until the
            // next section header.
            if (!currentIsDuplicate) {
                sections_.push_back({name, {}});
                current = &sections_.back();
            }
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Lines before any section, and lines without '=', are ignored.
        if (current == nullptr || equals < 0) {
            continue;
        }
        const QString key = line.left(equals).trimmed();
        QString value = line.mid(equals + 1).trimmed();
        // A value in a matching pair of quotes loses them: "\"abc\"" gives abc. A lone quote, or
        // mismatched quotes such as 'a", stay as they are.
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
            value.back() == value.front()) {
            value = value.mid(1, value.size() - 2);
        }
        // Duplicate keys are all stored, but readString returns the first match, so the first one
        // wins.
        current->entries.push_back({key, value.left(kMaxValueLength)});
    }
}

// Searches only the first section of that name and returns its first matching key. A section with
// no such key gives the default without looking further.
QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const {
    for (const Section& s : sections_) {
        if (s.name.compare(section, Qt::CaseInsensitive) != 0) {
            continue;
        }
        for (const Entry& e : s.entries) {
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                return e.value;
            }
        }
        return defaultValue;
    }
    return defaultValue;
}
