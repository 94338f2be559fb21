// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/page/ServedFiles.h"

#include "core/NativePath.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

namespace {

// Turns a path a movie asked for into a local file and a verdict. find normalises the path
// (backslashes become slashes, a leading slash is added, ".." is resolved and nothing climbs above
// the root), then tests it against the roots twice: once as spelled and once through its native
// case look-up, before looking at the disk, and again with links resolved once the file is known
// to exist. setBookFolder and allowFolder keep those roots as clean absolute paths; resolve tests
// against all of them, resolveInBook against the book's folder alone. An empty folder stays empty
// and so matches nothing.
QString cleanFolder(const QString& folder) {
    if (folder.isEmpty()) {
        return {};
    }
    return QDir::cleanPath(QDir(nativepath::toNative(folder)).absolutePath());
}

// An empty root (no book folder set) holds nothing and "/" holds everything. The slash added to
// the prefix keeps "/home/mebook" from counting as under "/home/me".
bool under(const QString& path, const QString& root) {
    if (root.isEmpty()) {
        return false;
    }
    if (root == QLatin1String("/")) {
        return true;
    }
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

} // namespace

void ServedFiles::setBookFolder(const QString& folder) {
    bookFolder_ = cleanFolder(folder);
}

// An empty folder is ignored and a folder already allowed is kept once.
void ServedFiles::allowFolder(const QString& folder) {
    const QString clean = cleanFolder(folder);
    if (!clean.isEmpty() && !allowed_.contains(clean)) {
        allowed_ << clean;
    }
}

// The book's folder is always tested last, even when empty. With canonical set, each root is
// resolved through its links; a root that no longer exists gives an empty path and so matches
// nothing.
bool ServedFiles::inside(const QString& path, bool canonical, bool bookOnly) const {
    QStringList roots = bookOnly ? QStringList() : allowed_;
    roots << bookFolder_;
    for (const QString& root : std::as_const(roots)) {
        const QString r = canonical ? QFileInfo(root).canonicalFilePath() : root;
        if (under(path, r)) {
            return true;
        }
    }
    return false;
}

ServedFiles::Result ServedFiles::resolve(const QString& urlPath) const {
    return find(urlPath, false);
}

ServedFiles::Result ServedFiles::resolveInBook(const QString& urlPath) const {
    return find(urlPath, true);
}

ServedFiles::Result ServedFiles::find(const QString& urlPath, bool bookOnly) const {
    Result result;
    result.file = urlPath;
    // A NUL character is refused outright, with the path reported as it was asked.
    if (urlPath.contains(QChar(0))) {
        return result;
    }
    QString path = QString(urlPath).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!path.startsWith(QLatin1Char('/'))) {
        path.prepend(QLatin1Char('/'));
    }
    // ".." is settled before any look-up, so "..\..\" cannot climb out of an allowed folder.
    path = QDir::cleanPath(path);
    // Above the root there is only the root.
    while (path.startsWith(QLatin1String("/../")) || path == QLatin1String("/..")) {
        // "/../etc" loses three characters and becomes "/etc"; "/.." on its own becomes "/".
        path = path.size() == 3 ? QStringLiteral("/") : path.mid(3);
    }
    result.file = path;
    // The case look-up may only change the spelling, so the folder test holds for both forms.
    const QString native = nativepath::toNative(path);
    // Refused when neither spelling lies under a root; the answer then names the cleaned path, not
    // the native one.
    if (!inside(path, false, bookOnly) && !inside(native, false, bookOnly)) {
        return result;
    }
    result.file = native;
    const QFileInfo info(native);
    // A folder is answered as missing, like a file that does not exist.
    if (!info.exists() || info.isDir()) {
        result.status = Status::Missing;
        return result;
    }
    // A link inside an allowed folder must not lead out of it.
    if (!inside(info.canonicalFilePath(), true, bookOnly)) {
        return result;
    }
    result.status = Status::Served;
    return result;
}

QString ServedFiles::mimeType(const QString& file) {
    static const QHash<QString, QString> known = {
        {QStringLiteral("swf"), QStringLiteral("application/x-shockwave-flash")},
        {QStringLiteral("wasm"), QStringLiteral("application/wasm")},
        {QStringLiteral("js"), QStringLiteral("text/javascript")},
        {QStringLiteral("html"), QStringLiteral("text/html")},
        {QStringLiteral("htm"), QStringLiteral("text/html")},
        {QStringLiteral("xml"), QStringLiteral("text/xml")},
        {QStringLiteral("txt"), QStringLiteral("text/plain")},
        {QStringLiteral("mp3"), QStringLiteral("audio/mpeg")},
        {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("png"), QStringLiteral("image/png")},
        {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("flv"), QStringLiteral("video/x-flv")},
    };
    // The suffix is lower-cased, so "A.SWF" gets the Flash type.
    const QString suffix = QFileInfo(file).suffix().toLower();
    const auto it = known.constFind(suffix);
    if (it != known.constEnd()) {
        return *it;
    }
    // Content-sniffing a movie's data files is pointless; only the name is looked at.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension);
    // An extension the database does not know gives "application/octet-stream".
    return type.isValid() && !type.isDefault() ? type.name() : QStringLiteral("application/octet-stream");
}
