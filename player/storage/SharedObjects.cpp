// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/storage/SharedObjects.h"

#include "core/DurableFile.h"
#include "player/storage/SolFile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace sharedobjects {

namespace {

// A part of an object's path as a file name: characters that no file name may hold on some system, and
// "%" itself, become "%XX".
std::optional<QString> fileNamePart(const QString& part) {
    // Empty, "." and ".." parts are refused outright, so no part can name the folder itself or
    // climb out of it.
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String("..")) {
        return std::nullopt;
    }
    static const QString unsafe = QStringLiteral("%\\:*?\"<>|");
    QString name;
    for (const QChar c : part) {
        if (c.unicode() < 0x20 || unsafe.contains(c)) {
            // For example, "a:b" becomes "a%3Ab" and "50%" becomes "50%25". Other characters from
            // 0x20 up, non-ASCII ones included, stay as they are.
            name += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        } else {
            name += c;
        }
    }
    return name;
}

} // namespace

QString bookFolder(const QString& dataFolder, const QString& startMovie) {
    const QFileInfo movie(startMovie);
    // The digest covers the movie's whole contents, and its first 16 hex digits end the folder
    // name, so "Book.swf" gives "<dataFolder>/Book-" followed by those digits. A base name that
    // fileNamePart() refuses falls back to "book".
    QCryptographicHash digest(QCryptographicHash::Sha256);
    QFile file(startMovie);
    if (file.open(QIODevice::ReadOnly)) {
        digest.addData(&file);
    } else {
        digest.addData(movie.absoluteFilePath().toUtf8()); // unreadable: at least one folder per place
    }
    const QString name = fileNamePart(movie.completeBaseName()).value_or(QStringLiteral("book"));
    return dataFolder + QLatin1Char('/') + name + QLatin1Char('-') +
           QString::fromLatin1(digest.result().toHex().left(16));
}

std::optional<QString> objectPath(const QString& playerName, const QString& bookRoot) {
    const qsizetype hostEnd = playerName.indexOf(QLatin1Char('/'));
    if (hostEnd < 0) {
        return std::nullopt;
    }
    // "<movie path>/<name>" without the path's leading slash, or "/<name>" for localPath "/".
    QString path = playerName.mid(hostEnd + 1);
    if (!path.startsWith(QLatin1Char('/'))) {
        path.prepend(QLatin1Char('/'));
        QString root = QDir::cleanPath(bookRoot);
        if (!root.endsWith(QLatin1Char('/'))) {
            root += QLatin1Char('/');
        }
        path = path.startsWith(root) ? path.mid(root.size()) : QStringLiteral("(outside the book)") + path;
    }
    QStringList parts;
    for (const QString& part : path.split(QLatin1Char('/'))) {
        // Only a leading empty part is skipped. A doubled or trailing slash gives a later empty
        // part, which fileNamePart() refuses, and that refuses the whole name.
        if (part.isEmpty() && parts.isEmpty()) {
            continue; // the empty path of localPath "/"
        }
        const std::optional<QString> name = fileNamePart(part);
        if (!name) {
            return std::nullopt;
        }
        parts << *name;
    }
    if (parts.isEmpty()) {
        return std::nullopt;
    }
    return parts.join(QLatin1Char('/'));
}

QString Store::fileOf(const QString& objectPath) const {
    return folder_ + QLatin1Char('/') + objectPath + QStringLiteral(".sol");
}

std::optional<QByteArray> Store::read(const QString& objectPath) const {
    const QString path = fileOf(objectPath);
    QFile file(path);
    // A missing file is simply no object; only a file that exists but is oversized or malformed is
    // moved aside.
    if (!file.exists()) {
        return std::nullopt;
    }
    // A file larger than any book may keep is damaged too; it is not read into memory.
    if (file.size() <= limit_) {
        if (!file.open(QIODevice::ReadOnly)) {
            return std::nullopt; // unreadable (permissions, a pulled medium): left where it is
        }
        QByteArray bytes = file.readAll();
        if (solfile::isWellFormed(bytes)) {
            return bytes;
        }
        file.close();
    }
    QString aside = path + QStringLiteral(".damaged");
    // Takes the first free name among ".damaged", ".damaged-2", ".damaged-3" and on, so earlier
    // damaged copies are kept.
    for (int n = 2; QFile::exists(aside); ++n) {
        aside = path + QStringLiteral(".damaged-%1").arg(n);
    }
    QFile::rename(path, aside);
    return std::nullopt;
}

qint64 Store::bytesInUseBesides(const QString& file) const {
    qint64 total = 0;
    QDirIterator it(folder_, {QStringLiteral("*.sol")}, QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The file about to be replaced is left out, so its old size is not counted beside its new
        // one. ".damaged" files do not match "*.sol" and never count.
        if (path != file) {
            total += it.fileInfo().size();
        }
    }
    return total;
}

bool Store::write(const QString& objectPath, const QByteArray& sol) const {
    const QString path = fileOf(objectPath);
    // With the 1048576-byte limit, other objects of 1000000 bytes plus a new file of 50000 make
    // 1050000, so the write is refused. These checks run before mkpath(), so a refused write
    // leaves no folders behind.
    if (!solfile::isWellFormed(sol) || bytesInUseBesides(path) + sol.size() > limit_) {
        return false;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return false;
    }
    DurableFile file(path);
    return file.open() && file.write(sol) && file.commit();
}

void Store::remove(const QString& objectPath) const {
    QFile::remove(fileOf(objectPath));
}

Answer answer(const Store& store, const QString& bookRoot, const QString& op, const QString& key,
              const QByteArray& value) {
    Answer out;
    const std::optional<QString> object = objectPath(key, bookRoot);
    // An invalid name answers not found for every op, put and delete included.
    if (!object) {
        out.found = false;
        return out;
    }
    if (op == QLatin1String("get")) {
        const std::optional<QByteArray> sol = store.read(*object);
        out.found = sol.has_value();
        out.body = sol ? sol->toBase64() : QByteArray();
    } else if (op == QLatin1String("put")) {
        if (!store.write(*object, QByteArray::fromBase64(value))) {
            out.problem = QStringLiteral("shared object not saved: %1").arg(*object);
        }
        // A failed put still carries "1"; only problem tells the caller it failed.
        out.body = "1";
    } else if (op == QLatin1String("delete")) {
        store.remove(*object);
        out.body = "1";
    } else {
        out.refused = true;
    }
    return out;
}

} // namespace sharedobjects
