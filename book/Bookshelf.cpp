// SPDX-License-Identifier: GPL-3.0-or-later
#include "book/Bookshelf.h"

#include "book/BookOpening.h"
#include "book/QORVTxtParserUnit.h"
#include "book/ShelfLook.h"
#include "core/DurableFile.h"
#include "core/LogCategories.h"
#include "core/NativePath.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QStandardPaths>
#include <algorithm>

namespace {

// Makes the path absolute and removes "." and ".." segments lexically, without following links.
// Different spellings of one book therefore give one list entry and one picture name.
QString cleanPath(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// Counts UTF-8 bytes, not characters, so a path of fewer than 4096 non-ASCII characters can still
// be too long.
bool pathFits(const QString& path) {
    return path.toUtf8().size() <= Bookshelf::kMaxPathBytes;
}

} // namespace

// pictureFolder_ is declared before look_, so it already holds the moved-in folder when ShelfLook
// is built from it.
Bookshelf::Bookshelf(QString listFile, QString pictureFolder, Drives& drives)
    : listFile_(std::move(listFile)), pictureFolder_(std::move(pictureFolder)),
      look_(std::make_unique<ShelfLook>(pictureFolder_, drives)) {}

Bookshelf::~Bookshelf() = default;

QString Bookshelf::defaultListFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/qorv/shelf.json");
}

QString Bookshelf::defaultPictureFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/qorv/shelf");
}

// entries is cleared first, so every answer except List leaves it empty.
Bookshelf::Read Bookshelf::readFile(QList<Entry>& entries, QString& why) const {
    entries.clear();
    QFile file(listFile_);
    // A link whose target is gone fails exists() but passes isSymLink(). It is then opened, fails,
    // and counts as Unreadable rather than Missing, so it is never written over.
    if (!QFileInfo::exists(listFile_) && !QFileInfo(listFile_).isSymLink()) {
        return Read::Missing;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        why = file.errorString();
        return Read::Unreadable;
    }
    QByteArray bytes;
    // Reads in 64 KiB chunks and stops once the data passes kMaxReadBytes. At most one chunk past
    // the bound is held, and such a file then counts as Damaged below.
    while (bytes.size() <= kMaxReadBytes) {
        const QByteArray chunk = file.read(qint64(64) * 1024);
        // An empty chunk without an error is the end of the file.
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError) {
                why = file.errorString();
                return Read::Unreadable;
            }
            break;
        }
        bytes += chunk;
    }
    if (bytes.size() <= kMaxReadBytes && readList(bytes, entries)) {
        return Read::List;
    }
    entries.clear();
    return Read::Damaged;
}

// The older ".damaged" file is removed first because QFile::rename does not replace an existing
// file. An empty answer means the list could not be moved aside.
QString Bookshelf::setAside() {
    QString aside = listFile_ + QStringLiteral(".damaged");
    QFile::remove(aside);
    if (!QFile::rename(listFile_, aside)) {
        return {};
    }
    return aside;
}

// A missing file gives an empty shelf and an empty answer, and canRead() stays true.
QString Bookshelf::load() {
    loaded_ = true;
    QString why;
    const Read read = readFile(entries_, why);
    readable_ = read != Read::Unreadable;
    if (read == Read::Unreadable) {
        qCWarning(lcShelf).noquote()
            << QStringLiteral("The list of books %1 cannot be read (%2): it is left as it is and not written")
                   .arg(listFile_, why);
    }
    return read == Read::Damaged ? setAside() : QString();
}

// One malformed entry rejects the whole list, which then counts as Damaged. Duplicate paths,
// entries past kMaxListed and paths over kMaxPathBytes are dropped silently instead.
bool Bookshelf::readList(const QByteArray& bytes, QList<Entry>& entries) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject() ||
        !document.object().value(QStringLiteral("books")).isArray()) {
        return false;
    }
    QStringList seen;
    const QJsonArray books = document.object().value(QStringLiteral("books")).toArray();
    for (const QJsonValue value : books) {
        const QJsonObject book = value.toObject();
        const QJsonValue path = book.value(QStringLiteral("path"));
        const QJsonValue title = book.value(QStringLiteral("title"));
        const QJsonValue opened = book.value(QStringLiteral("opened"));
        // A missing title reads as empty text and a missing "opened" reads as 0.
        if (!value.isObject() || !path.isString() || path.toString().isEmpty() ||
            !(title.isString() || title.isUndefined()) || !(opened.isDouble() || opened.isUndefined())) {
            return false;
        }
        const QString clean = cleanPath(path.toString());
        // The first of duplicate paths is kept; since the list is ordered last opened first, that
        // is the most recent.
        if (seen.contains(clean) || entries.size() >= kMaxListed || !pathFits(clean)) {
            continue;
        }
        seen << clean;
        // Titles are bounded on reading too, because lists written earlier may hold whole titles.
        entries << Entry{clean, boundedTitle(title.toString()), static_cast<qint64>(opened.toDouble())};
    }
    return true;
}

// Drops the last, oldest entries until the JSON fits kMaxListBytes. It shortens the caller's list
// as well, so what change() keeps matches what it writes; an empty list is always returned.
QByteArray Bookshelf::listBytes(QList<Entry>& entries) {
    for (;;) {
        QJsonArray books;
        for (const Entry& e : entries) {
            books.append(QJsonObject{{QStringLiteral("path"), e.path},
                                     {QStringLiteral("title"), e.title},
                                     {QStringLiteral("opened"), static_cast<double>(e.opened)}});
        }
        QByteArray bytes = QJsonDocument(QJsonObject{{QStringLiteral("books"), books}}).toJson();
        // Bounded titles and paths keep a full list far below the bound; this holds it whatever they hold.
        if (bytes.size() <= kMaxListBytes || entries.isEmpty()) {
            return bytes;
        }
        entries.removeLast();
    }
}

// The steps run in this order: make the folder, lock, read the file again, apply the change, then
// write. The re-read under the lock is what merges the change with books other viewers wrote in
// the meantime.
bool Bookshelf::change(const std::function<void(QList<Entry>&)>& apply) {
    QDir().mkpath(QFileInfo(listFile_).absolutePath());
    QLockFile lock(listFile_ + QStringLiteral(".lock"));
    // If the lock is not taken within kLockWaitMs, nothing is written. The change goes to this
    // shelf's own copy so the window still shows it, and the answer is false.
    if (!lock.tryLock(kLockWaitMs)) {
        qCWarning(lcShelf).noquote()
            << QStringLiteral("The list of books %1 is not written: its lock %1.lock could not be taken")
                   .arg(listFile_);
        apply(entries_);
        return false;
    }
    QList<Entry> entries;
    QString why;
    switch (readFile(entries, why)) {
    case Read::Unreadable:
        readable_ = false;
        qCWarning(lcShelf).noquote()
            << QStringLiteral("The list of books %1 cannot be read (%2): it is not written over")
                   .arg(listFile_, why);
        apply(entries_);
        return false;
    // After a damaged list is set aside, entries is empty, so the change applies to an empty list
    // that then replaces it.
    case Read::Damaged: {
        const QString aside = setAside();
        qCWarning(lcShelf).noquote()
            << QStringLiteral("The list of books could not be read; it was set aside as %1").arg(aside);
        break;
    }
    case Read::Missing:
    case Read::List:
        break;
    }
    readable_ = true;
    apply(entries);
    const QByteArray bytes = listBytes(entries);
    DurableFile file(listFile_);
    // Any failing step among open, write and commit leaves the change only in this shelf's own
    // copy.
    if (!file.open() || !file.write(bytes) || !file.commit()) {
        qCWarning(lcShelf).noquote() << QStringLiteral("The list of books %1 could not be written: %2")
                                            .arg(listFile_, file.errorString());
        apply(entries_);
        return false;
    }
    // The own copy becomes what was written, including books other viewers added.
    entries_ = entries;
    return true;
}

QList<Bookshelf::Listed> Bookshelf::listed() const {
    QList<Listed> out;
    for (const Entry& e : entries_) {
        out << Listed{e.path, e.title};
    }
    return out;
}

QList<Bookshelf::Book> Bookshelf::books() {
    return look_->books(listed());
}

QString Bookshelf::state() {
    return look_->state(listed());
}

// The title is read from the page variables once, before the lock is taken. Books pushed past
// kMaxListed lose their pictures: a 50-book list plus a new book holds 51, so the last one and its
// picture go.
bool Bookshelf::remember(const QString& path) {
    const QString clean = cleanPath(path);
    if (!pathFits(clean)) {
        qCWarning(lcShelf).noquote() << QStringLiteral("A path of %1 bytes does not go on the list of books")
                                            .arg(clean.toUtf8().size());
        return false;
    }
    const Entry opened{clean, titleOf(clean), QDateTime::currentMSecsSinceEpoch()};
    return change([&](QList<Entry>& entries) {
        // Removing the book's old entry first moves it to the front instead of listing it twice.
        entries.removeIf([&](const Entry& e) { return e.path == clean; });
        entries.prepend(opened);
        while (entries.size() > kMaxListed) {
            QFile::remove(pictureFile(entries.takeLast().path));
        }
    });
}

// The picture is removed before the list is changed, whether or not the list is then written.
bool Bookshelf::forget(const QString& path) {
    const QString clean = cleanPath(path);
    QFile::remove(pictureFile(clean));
    return change(
        [&](QList<Entry>& entries) { entries.removeIf([&](const Entry& e) { return e.path == clean; }); });
}

// Only the books in this shelf's own copy are removed, with their pictures. A book another viewer
// added since the last read stays on the list.
bool Bookshelf::clear() {
    QStringList known;
    for (const Entry& e : entries_) {
        QFile::remove(pictureFile(e.path));
        known << e.path;
    }
    return change([&](QList<Entry>& entries) {
        entries.removeIf([&](const Entry& e) { return known.contains(e.path); });
    });
}

QString Bookshelf::pictureFile(const QString& path) const {
    return pictureFile(pictureFolder_, path);
}

// The name is the first 16 hex digits of the SHA-256 of the cleaned path's UTF-8 bytes. Any
// spelling of the same path gives the same file, and the static form needs no Bookshelf.
QString Bookshelf::pictureFile(const QString& pictureFolder, const QString& path) {
    const QByteArray digest = QCryptographicHash::hash(cleanPath(path).toUtf8(), QCryptographicHash::Sha256);
    return pictureFolder + QLatin1Char('/') + QString::fromLatin1(digest.toHex().left(16)) +
           QStringLiteral(".png");
}

bool Bookshelf::savePicture(const QString& path, const QByteArray& png) {
    QDir().mkpath(pictureFolder_);
    DurableFile file(pictureFile(path));
    return file.open() && file.write(png) && file.commit();
}

// Counts UTF-16 code units. A title of 250 units keeps 199 units plus "…", which is 200. If unit
// 198 is a high surrogate, only 198 are kept so a surrogate pair is never split.
QString Bookshelf::boundedTitle(const QString& title) {
    if (title.size() <= kMaxTitleChars) {
        return title;
    }
    qsizetype keep = kMaxTitleChars - 1;
    if (title.at(keep - 1).isHighSurrogate()) {
        --keep; // never half a character
    }
    return title.left(keep) + QChar(0x2026);
}

// LoadFile answers 0 on success. A title of only blanks falls back to the book's name.
QString Bookshelf::titleOf(const QString& path) {
    QORVTxtParser parser;
    if (parser.LoadFile(nativepath::toNative(bookopening::pageVariableFile(path))) == 0) {
        const QString title =
            parser.GetValue(QStringLiteral("title")).replace(QStringLiteral("%26"), QStringLiteral("&"));
        if (!title.trimmed().isEmpty()) {
            return boundedTitle(title);
        }
    }
    return boundedTitle(bookopening::bookName(path));
}

// The "contents" folder is searched before the page-material folder. The first image file by name,
// ignoring case, is taken, and the answer is empty when neither folder has one.
QString Bookshelf::firstPageImage(const QString& path) {
    const QString material = nativepath::toNative(QFileInfo(path).absolutePath() + QLatin1Char('/') +
                                                  bookopening::bookName(path) + QStringLiteral("_Page_img"));
    const QStringList images = {QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"),
                                QStringLiteral("*.bmp"), QStringLiteral("*.gif")};
    for (const QString& folder : {nativepath::toNative(material + QStringLiteral("/contents")), material}) {
        const QDir dir(folder);
        const QStringList files = dir.entryList(images, QDir::Files, QDir::Name | QDir::IgnoreCase);
        if (!files.isEmpty()) {
            return dir.filePath(files.first());
        }
    }
    return {};
}
