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
    const QUrlQuery query(job->requestUrl());
    const QString op = query.queryItemValue(QStringLiteral("op"));
    const QString name = query.queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded);
    const std::optional<QString> object =
        book.store ? sharedobjects::objectPath(name, QFileInfo(book.startMovie).absolutePath())
                   : std::nullopt;
    if (!object) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    QByteArray reply;
    if (op == QLatin1String("get")) {
        const std::optional<QByteArray> sol = book.store->read(*object);
        if (!sol) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        reply = sol->toBase64();
    } else if (op == QLatin1String("put")) {
        const QByteArray sol = QByteArray::fromBase64(
            query.queryItemValue(QStringLiteral("value"), QUrl::FullyDecoded).toLatin1());
        if (!book.store->write(*object, sol)) {
            debug.line(QStringLiteral("[RufflePlayer] shared object not saved: %1").arg(*object));
            job->fail(QWebEngineUrlRequestJob::RequestFailed);
            return;
        }
        reply = "1";
    } else if (op == QLatin1String("delete")) {
        book.store->remove(*object);
        reply = "1";
    } else {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    auto* buffer = new QBuffer(job);
    buffer->setData(reply);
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
    book.store.reset();
}
