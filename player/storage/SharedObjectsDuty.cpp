// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/storage/SharedObjectsDuty.h"

#include "core/DebugOutput.h"
#include "player/storage/SharedObjects.h"

#include <QBuffer>
#include <QFileInfo>
#include <QUrlQuery>
#include <QWebEngineUrlRequestJob>
#include <optional>

namespace {

// The book's store, one for every player of the program.
struct BookStore {
    QString dataFolder;
    QString startMovie;
    std::optional<sharedobjects::Store> store; // made on the first request
};

// A function-local static, created on the first call and shared by every SharedObjectsDuty and
// every request in the program.
BookStore& bookStore() {
    static BookStore book;
    return book;
}

void answerRequest(QWebEngineUrlRequestJob* job, DebugOutput& debug) {
    BookStore& book = bookStore();
    if (!book.store && !book.startMovie.isEmpty()) {
        // Reading the start movie for the book's digest waits until a movie keeps something.
        book.store.emplace(sharedobjects::bookFolder(book.dataFolder, book.startMovie));
    }
    // Without a start movie from setBook() there is no store, and every request fails as not
    // found.
    if (!book.store) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    const QUrlQuery query(job->requestUrl());
    const sharedobjects::Answer answer = sharedobjects::answer(
        *book.store, QFileInfo(book.startMovie).absolutePath(), query.queryItemValue(QStringLiteral("op")),
        query.queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded),
        query.queryItemValue(QStringLiteral("value"), QUrl::FullyDecoded).toLatin1());
    if (answer.refused || !answer.found || !answer.problem.isEmpty()) {
        if (!answer.problem.isEmpty()) {
            debug.line(QStringLiteral("[RufflePlayer] ") + answer.problem);
        }
        // A refused operation maps to RequestDenied, a failed put to RequestFailed, and a missing
        // object or invalid name to UrlNotFound.
        job->fail(answer.refused              ? QWebEngineUrlRequestJob::RequestDenied
                  : !answer.problem.isEmpty() ? QWebEngineUrlRequestJob::RequestFailed
                                              : QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The buffer is parented to the job and freed with it.
    auto* buffer = new QBuffer(job);
    buffer->setData(answer.body);
    job->reply("text/plain", buffer);
}

} // namespace

SharedObjectsDuty::SharedObjectsDuty(PlayerPageAccess& player) {
    DebugOutput* debug = &player.debug();
    player.addEndpoint(QLatin1String(sharedObjectsPath),
                       [debug](QWebEngineUrlRequestJob* job) { answerRequest(job, *debug); });
}

void SharedObjectsDuty::setBook(const QString& dataFolder, const QString& startMovie) {
    BookStore& book = bookStore();
    book.dataFolder = dataFolder;
    book.startMovie = startMovie;
    // Dropping the store makes the next request build the new book's folder, digest included.
    book.store.reset();
}
