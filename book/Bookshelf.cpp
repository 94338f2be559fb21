// SPDX-License-Identifier: GPL-3.0-or-later
#include "book/Bookshelf.h"

#include "book/BookLocation.h"
#include "book/BookOpening.h"
#include "book/QORVTxtParserUnit.h"
#include "core/Drives.h"
#include "core/DurableFile.h"
#include "core/NativePath.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <algorithm>

namespace {

// A list is a few kilobytes; anything far larger is not one.
constexpr qint64 kMaxListBytes = qint64(1024) * 1024;
// Subfolders of a drive's root looked into for books: a stick full of other files is not read whole.
constexpr int kMaxFoldersLookedInto = 64;

QString cleanPath(const QString& path) {
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

Bookshelf::Bookshelf(QString listFile, QString pictureFolder, Drives& drives)
    : listFile_(std::move(listFile)), pictureFolder_(std::move(pictureFolder)), drives_(drives) {}

QString Bookshelf::defaultListFile() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/qorv/shelf.json");
}

QString Bookshelf::defaultPictureFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/qorv/shelf");
}

QString Bookshelf::load() {
    loaded_ = true;
    entries_.clear();
    QFile file(listFile_);
    if (!file.exists()) {
        return {};
    }
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxListBytes) {
        bytes = file.read(kMaxListBytes + 1);
    }
    file.close();
    if (!bytes.isEmpty() && bytes.size() <= kMaxListBytes && readList(bytes, entries_)) {
        return {};
    }
    entries_.clear();
    QString aside = listFile_ + QStringLiteral(".damaged");
    QFile::remove(aside);
    if (!QFile::rename(listFile_, aside)) {
        return {};
    }
    return aside;
}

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
        if (!value.isObject() || !path.isString() || path.toString().isEmpty() ||
            !(title.isString() || title.isUndefined()) || !(opened.isDouble() || opened.isUndefined())) {
            return false;
        }
        const QString clean = cleanPath(path.toString());
        if (seen.contains(clean) || entries.size() >= kMaxListed) {
            continue;
        }
        seen << clean;
        entries << Entry{clean, title.toString(), static_cast<qint64>(opened.toDouble())};
    }
    return true;
}

bool Bookshelf::save() {
    QJsonArray books;
    for (const Entry& e : entries_) {
        books.append(QJsonObject{{QStringLiteral("path"), e.path},
                                 {QStringLiteral("title"), e.title},
                                 {QStringLiteral("opened"), static_cast<double>(e.opened)}});
    }
    const QByteArray bytes = QJsonDocument(QJsonObject{{QStringLiteral("books"), books}}).toJson();
    QDir().mkpath(QFileInfo(listFile_).absolutePath());
    DurableFile file(listFile_);
    return file.open() && file.write(bytes) && file.commit();
}

const Bookshelf::Entry* Bookshelf::entry(const QString& path) const {
    const auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.path == path; });
    return it == entries_.end() ? nullptr : &*it;
}

QStringList Bookshelf::booksOnDrive(const QString& root) {
    const auto cached = scanned_.constFind(root);
    if (cached != scanned_.constEnd()) {
        return *cached;
    }
    QStringList found;
    const auto take = [&found](const booklocation::Found& f) {
        const QStringList paths =
            f.kind == booklocation::Found::Kind::Book ? QStringList{f.executablePath} : f.books;
        for (const QString& path : paths) {
            if (!found.contains(cleanPath(path))) {
                found << cleanPath(path);
            }
        }
    };
    take(booklocation::find(root));
    // A disc or stick may hold its book in a folder of its own.
    const QStringList folders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (int i = 0; i < folders.size() && i < kMaxFoldersLookedInto; ++i) {
        if (!folders[i].endsWith(QLatin1String("_Page_img"), Qt::CaseInsensitive)) {
            take(booklocation::find(QDir(root).filePath(folders[i])));
        }
    }
    scanned_.insert(root, found);
    return found;
}

Bookshelf::Book Bookshelf::describe(const QString& path, bool onDrive) const {
    Book book;
    book.path = path;
    book.folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    book.available = booklocation::startMovieBeside(path);
    book.onDrive = onDrive;
    const Entry* listed = entry(path);
    book.openedBefore = listed != nullptr;
    if (book.available) {
        book.title = titleOf(path);
    } else {
        book.title = listed && !listed->title.isEmpty() ? listed->title : bookopening::bookName(path);
    }
    if (QFileInfo(pictureFile(path)).isFile()) {
        book.picture = pictureFile(path);
        book.pictureKind = Picture::Left;
    } else if (book.available) {
        book.picture = firstPageImage(path);
        book.pictureKind = book.picture.isEmpty() ? Picture::None : Picture::FirstPage;
    }
    return book;
}

QList<Bookshelf::Book> Bookshelf::books() {
    const QStringList roots = drives_.removableRoots();
    for (const QString& root : scanned_.keys()) {
        if (!roots.contains(root)) {
            scanned_.remove(root); // a stick put back in may hold other books
        }
    }
    QStringList onDrives;
    for (const QString& root : roots) {
        for (const QString& path : booksOnDrive(root)) {
            if (!onDrives.contains(path)) {
                onDrives << path;
            }
        }
    }
    for (const QString& path : onDrives) {
        if (!seenOnDrives_.contains(path)) {
            seenOnDrives_ << path;
        }
    }
    QList<Book> shown;
    for (const Entry& e : entries_) {
        if (onDrives.contains(e.path)) {
            shown << describe(e.path, true);
        }
    }
    QList<Book> newOnDrives;
    for (const QString& path : onDrives) {
        if (!entry(path)) {
            newOnDrives << describe(path, true);
        }
    }
    std::stable_sort(newOnDrives.begin(), newOnDrives.end(),
                     [](const Book& a, const Book& b) { return a.title.localeAwareCompare(b.title) < 0; });
    shown << newOnDrives;
    for (const Entry& e : entries_) {
        if (!onDrives.contains(e.path)) {
            shown << describe(e.path, seenOnDrives_.contains(e.path));
        }
    }
    for (const QString& path : seenOnDrives_) {
        if (!onDrives.contains(path) && !entry(path)) {
            shown << describe(path, true);
        }
    }
    return shown;
}

QString Bookshelf::state() {
    QString state = drives_.removableRoots().join(QLatin1Char('\n'));
    state += QLatin1Char('|');
    for (const Entry& e : entries_) {
        state += booklocation::startMovieBeside(e.path) ? QLatin1Char('1') : QLatin1Char('0');
    }
    return state;
}

bool Bookshelf::remember(const QString& path) {
    const QString clean = cleanPath(path);
    entries_.removeIf([&](const Entry& e) { return e.path == clean; });
    entries_.prepend(Entry{clean, titleOf(clean), QDateTime::currentMSecsSinceEpoch()});
    while (entries_.size() > kMaxListed) {
        QFile::remove(pictureFile(entries_.takeLast().path));
    }
    return save();
}

bool Bookshelf::forget(const QString& path) {
    const QString clean = cleanPath(path);
    entries_.removeIf([&](const Entry& e) { return e.path == clean; });
    QFile::remove(pictureFile(clean));
    return save();
}

bool Bookshelf::clear() {
    for (const Entry& e : entries_) {
        QFile::remove(pictureFile(e.path));
    }
    entries_.clear();
    return save();
}

QString Bookshelf::pictureFile(const QString& path) const {
    const QByteArray digest = QCryptographicHash::hash(cleanPath(path).toUtf8(), QCryptographicHash::Sha256);
    return pictureFolder_ + QLatin1Char('/') + QString::fromLatin1(digest.toHex().left(16)) +
           QStringLiteral(".png");
}

bool Bookshelf::savePicture(const QString& path, const QByteArray& png) {
    QDir().mkpath(pictureFolder_);
    DurableFile file(pictureFile(path));
    return file.open() && file.write(png) && file.commit();
}

QString Bookshelf::titleOf(const QString& path) {
    QORVTxtParser parser;
    if (parser.LoadFile(nativepath::toNative(bookopening::pageVariableFile(path))) == 0) {
        QString title =
            parser.GetValue(QStringLiteral("title")).replace(QStringLiteral("%26"), QStringLiteral("&"));
        if (!title.trimmed().isEmpty()) {
            return title;
        }
    }
    return bookopening::bookName(path);
}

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
