// SPDX-License-Identifier: GPL-3.0-or-later
#include "check/BookFiles.h"

#include "book/BookOpening.h"
#include "core/NativePath.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

const char* const kFileExtensions[] = {"swf",  "flv", "f4v",  "mp4", "m4v",  "mov", "mp3", "wav", "jpg",
                                       "jpeg", "png", "gif",  "xml", "txt",  "pdf", "exe", "hwp", "doc",
                                       "docx", "ppt", "pptx", "xls", "xlsx", "avi", "wmv", "htm", "html"};

// Strips every leading ".\" or "./" pair in turn, so ".\./a.swf" becomes "a.swf"; a lone leading
// dot that belongs to a name is left alone.
QString withoutDotPrefix(QString name) {
    while (name.startsWith(QLatin1String(".\\")) || name.startsWith(QLatin1String("./"))) {
        name = name.mid(2);
    }
    return name;
}

} // namespace

BookFiles::BookFiles(const QString& executablePath)
    : executablePath_(executablePath), folder_(QFileInfo(executablePath).absolutePath()),
      bookName_(bookopening::bookName(executablePath)) {}

QString BookFiles::pageVariableFile() const {
    return nativepath::toNative(bookopening::pageVariableFile(executablePath_));
}

// Rejects before any extension is looked at: empty text, more than 260 characters, a colon (drive
// letters and address schemes alike), the "@@@" separator, a line break, or a leading slash or
// backslash.
bool BookFiles::looksLikeFile(const QString& text) {
    if (text.isEmpty() || text.size() > 260 || text.contains(QLatin1Char(':')) ||
        text.contains(QLatin1String("@@@")) || text.contains(QLatin1Char('\n')) ||
        text.startsWith(QLatin1Char('/')) || text.startsWith(QLatin1Char('\\'))) {
        return false;
    }
    // Whatever follows the first "?" is ignored, so "movie.swf?page=2" is judged as "movie.swf".
    const QString name = text.section(QLatin1Char('?'), 0, 0);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The last separator of either kind, or -1 when there is none: "a.swf" gives dot 1 against
    // slash -1 and passes, while "pages/.swf" gives dot 6 against slash 5 and fails.
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (dot <= slash + 1) {
        return false; // no extension, or no name before it (".swf" joined to a computed name)
    }
    // Compared in lower case, so "Intro.SWF" matches the "swf" entry of kFileExtensions.
    const QString suffix = name.mid(dot + 1).toLower();
    return std::any_of(std::begin(kFileExtensions), std::end(kFileExtensions),
                       [&suffix](const char* e) { return suffix == QLatin1String(e); });
}

// The three candidates are tried in order (book folder, page material's contents folder, page
// material folder) and the first that is a file wins; a default Resolved, with empty native and
// exists false, is returned when none is.
BookFiles::Resolved BookFiles::resolve(const QString& given) {
    QString name = withoutDotPrefix(given.section(QLatin1Char('?'), 0, 0));
    // Candidates are built with backslashes, as the book writes them, and nativepath::Lookup turns
    // each into a native path without regard to letter case.
    name.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QString base = QDir::toNativeSeparators(folder_).replace(QLatin1Char('/'), QLatin1Char('\\'));
    const QStringList candidates = {
        base + QLatin1Char('\\') + name,
        base + QLatin1Char('\\') + bookName_ + QStringLiteral("_Page_img\\contents\\") + name,
        base + QLatin1Char('\\') + bookName_ + QStringLiteral("_Page_img\\") + name};
    nativepath::Lookup lookup;
    for (const QString& candidate : candidates) {
        const QString native = lookup.toNative(candidate);
        if (QFileInfo(native).isFile()) {
            // The candidate in its exact spelling, with forward slashes: when that is not a file
            // while the looked-up one is, the file was found only in another letter case.
            QString exact = candidate;
            exact.replace(QLatin1Char('\\'), QLatin1Char('/'));
            return {native, true, !QFileInfo(exact).isFile(), clashes(native)};
        }
    }
    return {};
}

// Each folder is listed once and kept in listings_, so many names resolved in one folder read it a
// single time; a kept listing is not read again.
bool BookFiles::clashes(const QString& native) {
    const QFileInfo info(native);
    const QString dir = info.absolutePath();
    auto it = listings_.find(dir);
    if (it == listings_.end()) {
        it = listings_.insert(dir,
                              QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
    const QString name = info.fileName();
    // More than one entry equal to the name ignoring case, as "Intro.swf" beside "intro.SWF",
    // makes a clash.
    return std::count_if(it->begin(), it->end(),
                         [&name](const QString& e) { return e.compare(name, Qt::CaseInsensitive) == 0; }) > 1;
}

QStringList BookFiles::pageMaterialMovies() const {
    QStringList movies;
    const QFileInfoList folders = QDir(folder_).entryInfoList({bookName_ + QStringLiteral("_Page_img")},
                                                              QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& folder : folders) {
        // A page material folder that is itself a link is skipped, like the links inside it.
        if (folder.isSymLink()) {
            continue;
        }
        // Links inside are not followed: the page material stays inside the book.
        QDirIterator it(folder.absoluteFilePath(), {QStringLiteral("*.swf"), QStringLiteral("*.SWF")},
                        QDir::Files, QDirIterator::Subdirectories);
        // The cap counts across every matching folder together, so at most kMaxPageMaterial names
        // are returned in total.
        while (it.hasNext() && movies.size() < kMaxPageMaterial) {
            const QString path = it.next();
            // Relative to the book's folder and with backslashes, the same form in which resolve
            // receives the names movies give.
            movies << QDir(folder_).relativeFilePath(path).replace(QLatin1Char('/'), QLatin1Char('\\'));
        }
    }
    // Sorted ignoring case, so the order does not depend on the order in which the directory
    // listing came.
    movies.sort(Qt::CaseInsensitive);
    return movies;
}
