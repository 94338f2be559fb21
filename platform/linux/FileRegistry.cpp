// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/FileRegistry.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringConverter>
#include <QStringDecoder>

namespace {

// Larger files are not read at all, so a registry file over 1 MiB behaves exactly like an empty
// one and every look-up finds nothing.
constexpr qint64 kMaxFileSize = qint64{1024} * 1024;

// Only two hives exist here; any value other than CurrentUser is named as the classes root.
QString hiveName(Registry::Hive hive) {
    return hive == Registry::Hive::CurrentUser ? QStringLiteral("HKEY_CURRENT_USER")
                                               : QStringLiteral("HKEY_CLASSES_ROOT");
}

// "HKCU\a\b\" and "hkey_current_user\A\B" are the same key.
QString normalisedKey(QString key) {
    key = key.trimmed();
    while (key.endsWith(QLatin1Char('\\'))) {
        key.chop(1);
    }
    // Only the first component is checked for an abbreviation, so "HKCU\Software" expands while
    // "Software\HKCU" stays as it is.
    const qsizetype slash = key.indexOf(QLatin1Char('\\'));
    QString hive = slash < 0 ? key : key.left(slash);
    const QString rest = slash < 0 ? QString() : key.mid(slash);
    if (hive.compare(QLatin1String("HKCU"), Qt::CaseInsensitive) == 0) {
        hive = QStringLiteral("HKEY_CURRENT_USER");
    } else if (hive.compare(QLatin1String("HKCR"), Qt::CaseInsensitive) == 0) {
        hive = QStringLiteral("HKEY_CLASSES_ROOT");
    }
    // Case folding comes after the abbreviation is expanded, so "hkcu\A" and "HKEY_CURRENT_USER\a"
    // both become "hkey_current_user\a".
    return (hive + rest).toCaseFolded();
}

// A backslash takes the next character as it is: "C:\\AR" becomes C:\AR and \" becomes a quote. A
// lone backslash at the end of the inner text is kept. Text not wrapped in quotes at both ends is
// returned unchanged.
QString unquoted(const QString& value) {
    if (value.size() < 2 || !value.startsWith(QLatin1Char('"')) || !value.endsWith(QLatin1Char('"'))) {
        return value;
    }
    QString text;
    const QString inner = value.mid(1, value.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner.at(i) == QLatin1Char('\\') && i + 1 < inner.size()) {
            ++i;
        }
        text += inner.at(i);
    }
    return text;
}

QString readText(const QString& path) {
    QFile file(path);
    // A missing file has size 0 and then fails to open, so missing, unreadable and oversized files
    // all give the empty text.
    if (file.size() > kMaxFileSize || !file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    const QByteArray bytes = file.readAll();
    // A byte-order mark selects UTF-16 or another Unicode form; text without one is decoded as
    // UTF-8.
    const auto encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    return decoder(bytes);
}

} // namespace

FileRegistry::FileRegistry(QString path) : path_(std::move(path)) {}

QString FileRegistry::defaultPath() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty()) {
        config = QDir::homePath() + QStringLiteral("/.config");
    }
    return config + QStringLiteral("/qorv/registry.ini");
}

std::optional<QString> FileRegistry::defaultValue(Hive hive, const QString& key) {
    const QString wanted = normalisedKey(hiveName(hive) + QLatin1Char('\\') + key);
    bool inKey = false;
    std::optional<QString> found;
    // Splitting on every kind of line ending lets files written with Windows CRLF endings parse
    // the same as Unix ones.
    const QStringList lines = readText(path_).split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString& raw : lines) {
        QString line = raw.trimmed();
        // A U+FEFF left at the start of a line is dropped so that a first section header still
        // begins with "[".
        if (line.startsWith(QChar(0xFEFF))) {
            line.remove(0, 1);
        }
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Every header re-decides inKey, so "@" lines count only until the next section
            // starts; the same key may appear in several sections and each one is searched.
            inKey = normalisedKey(line.mid(1, line.size() - 2)) == wanted;
            // Finding the key without a value yet turns nullopt into the empty text: a present key
            // with no "@" gives "", and an absent key gives nullopt.
            if (inKey && !found) {
                found = QString();
            }
            continue;
        }
        if (inKey && line.startsWith(QLatin1Char('@'))) {
            // Spaces around "=" are allowed ("@ = x" works); an "@" followed by anything other
            // than "=" is skipped.
            const QString rest = line.mid(1).trimmed();
            if (rest.startsWith(QLatin1Char('='))) {
                found = unquoted(rest.mid(1).trimmed());
                // The first "@=" in any matching section wins; later ones are never read.
                return found;
            }
        }
    }
    return found;
}
