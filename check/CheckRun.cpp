// SPDX-License-Identifier: GPL-3.0-or-later
#include "check/CheckRun.h"

#include "check/BookCheck.h"
#include "check/BookFinder.h"
#include "check/CheckReport.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <csignal>
#include <unistd.h>

namespace checkrun {

namespace {

// Written only by the signal handler and read by stopRequested; volatile sig_atomic_t is the type
// the C standard lets a handler write.
volatile std::sig_atomic_t stop = 0;

extern "C" void onInterrupt(int) {
    stop = 1;
}

// Flushed at once so that each progress line shows while the next book is being checked, whatever
// buffering the stream has.
void write(std::FILE* file, const QString& text) {
    std::fputs(text.toUtf8().constData(), file);
    std::fflush(file);
}

} // namespace

bool wanted(const QStringList& arguments) {
    return arguments.contains(QLatin1String("--check"));
}

// Every argument that does not start with "--" is a path; with several unknown options the error
// names the last one, and the no-path error is set only when there is no other.
Options parse(const QStringList& arguments) {
    Options options;
    for (const QString& a : arguments) {
        if (a == QLatin1String("--check")) {
            continue;
        }
        if (a == QLatin1String("--json")) {
            options.json = true;
        } else if (a == QLatin1String("--play")) {
            options.play = true;
        } else if (a.startsWith(QLatin1String("--"))) {
            options.error = QCoreApplication::translate("BookCheck", "unknown option %1").arg(a);
        } else {
            options.paths << a;
        }
    }
    if (options.error.isEmpty() && options.paths.isEmpty()) {
        options.error =
            QCoreApplication::translate("BookCheck", "name at least one book, folder or drive to check");
    }
    return options;
}

void stopOnInterrupt() {
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
}

bool stopRequested() {
    return stop != 0;
}

// A wrong command line writes only the error and returns 2 without looking for books.
int run(const Options& options, std::FILE* out, std::FILE* err, const Player& play) {
    if (!options.error.isEmpty()) {
        write(err, QStringLiteral("qorv-viewer --check: %1\n").arg(options.error));
        return 2;
    }
    const bookfinder::Found found = bookfinder::find(options.paths);
    checkreport::Summary summary;
    summary.found = static_cast<int>(found.books.size());
    summary.unreadable = found.unreadable;
    // On a terminal each progress line overwrites the one before ("\r" and erase to the end of
    // line); otherwise every book gets its own line, as in a log.
    const bool terminal = isatty(fileno(err)) != 0;
    QList<bookcheck::BookReport> books;
    for (const QString& path : found.books) {
        if (stopRequested()) {
            summary.interrupted = true;
            break;
        }
        // The counter is the book now under way over all found, as "[3/12] path".
        write(err, QStringLiteral("%1[%2/%3] %4%5")
                       .arg(terminal ? QStringLiteral("\r\033[K") : QString())
                       .arg(books.size() + 1)
                       .arg(summary.found)
                       .arg(path, terminal ? QString() : QStringLiteral("\n")));
        bookcheck::BookReport book = bookcheck::checkBook(path);
        // A stop asked for while the book was being checked skips playing it, but the checked book
        // is still reported.
        if (play && !stopRequested()) {
            play(book);
        }
        books << book;
        summary.checked = static_cast<int>(books.size());
    }
    // Clears the last progress line so the report does not follow it on the terminal.
    if (terminal && !found.books.isEmpty()) {
        write(err, QStringLiteral("\r\033[K"));
    }
    // A stop that came during the last book does not mark the run interrupted, since every book
    // found was checked.
    summary.interrupted = summary.interrupted || (stopRequested() && summary.checked < summary.found);
    write(out, options.json ? QString::fromUtf8(checkreport::json(books, summary))
                            : checkreport::text(books, summary));
    // Nothing found and no stop gives 2; a stop before the first book gives 1 through the last
    // line.
    if (books.isEmpty() && !summary.interrupted) {
        return 2;
    }
    const bool problems = std::any_of(books.begin(), books.end(), [](const bookcheck::BookReport& b) {
        return b.verdict() == bookcheck::BookReport::Verdict::WillNotPlay;
    });
    return problems || !summary.unreadable.isEmpty() || summary.interrupted ? 1 : 0;
}

} // namespace checkrun
