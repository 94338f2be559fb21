// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/webreads/NetworkReads.h"

#include "core/DebugOutput.h"
#include "player/movie/SwfFile.h"
#include "player/page/PlayerWebProfile.h"
#include "player/webreads/NetworkRequest.h"

#include <QBuffer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThreadPool>
#include <QUrlQuery>
#include <QWebEngineUrlRequestJob>

// No disk cache: every read asks the server, as a book's online material can change while it is open.
// Cookies live as long as the program, as in a browser's session.
NetworkReads::NetworkReads(QObject* parent)
    : QObject(parent), manager_(new QNetworkAccessManager(this)), movies_(new QThreadPool(this)) {
    // At most two movies inflate at once; more queue inside the pool, each still counting as a
    // read in flight.
    movies_->setMaxThreadCount(2);
}

// A movie still inflating posts its answer to this object: it waits for them.
NetworkReads::~NetworkReads() {
    // waitForDone also covers queued tasks that have not started yet, since each captures this.
    movies_->waitForDone();
}

NetworkReads& NetworkReads::instance() {
    // Created on first use and parented to the web profile, so Qt deletes it with the profile, not
    // at static destruction.
    static NetworkReads* reads = new NetworkReads(&PlayerWebProfile::instance());
    return *reads;
}

QString NetworkReads::keepBody(const QByteArray& body) {
    QString token = playerprotocol::randomToken();
    // Oldest bodies go first until the new one fits within kMaxBytes and fewer than 64 are kept.
    // Example: with 64 kept, the 65th evicts the oldest. A body larger than kMaxBytes on its own
    // empties the store and is still kept.
    while (!bodyOrder_.empty() &&
           (bodyBytes_ + body.size() > netrequest::kMaxBytes || bodyOrder_.size() >= 64)) {
        // take removes the entry and returns it, so its size leaves the byte count.
        bodyBytes_ -= bodies_.take(bodyOrder_.front()).size();
        bodyOrder_.pop_front();
    }
    bodies_.insert(token, body);
    bodyOrder_.push_back(token);
    bodyBytes_ += body.size();
    return token;
}

void NetworkReads::start(QWebEngineUrlRequestJob* job, DebugOutput& debug) {
    // Below kMaxInFlight the read goes out at once; otherwise it queues, and ended() starts it
    // later in arrival order.
    if (inFlight_ < kMaxInFlight) {
        begin(job, debug);
        return;
    }
    // Example: with 6 in flight and 1000 waiting, the next read fails at once with RequestDenied.
    if (std::ssize(waiting_) >= kMaxWaiting) {
        const QUrlQuery query(job->requestUrl());
        debug.line(QStringLiteral("[RufflePlayer] network read refused (%1 reads are waiting already): %2")
                       .arg(kMaxWaiting)
                       .arg(playerprotocol::forLog(
                           query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded))));
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    // The job is held by QPointer, so one whose page closes while it waits turns null and is
    // skipped.
    waiting_.push_back({job, &debug});
}

// A read was answered: the next waiting ones whose pages are still there go out.
void NetworkReads::ended() {
    // Each read that got past begin's checks calls this once, so inFlight_ counts the replies and
    // inflations still outstanding.
    --inFlight_;
    while (inFlight_ < kMaxInFlight && !waiting_.empty()) {
        const Waiting first = waiting_.front();
        waiting_.pop_front();
        // A null job's page went away: it takes no slot, and the loop goes on to the next.
        if (first.job) {
            begin(first.job, *first.debug);
        }
    }
}

void NetworkReads::begin(QWebEngineUrlRequestJob* job, DebugOutput& debug) {
    const QUrlQuery query(job->requestUrl());
    const QString shown =
        playerprotocol::forLog(query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded));
    // Every refusal in begin happens before inFlight_ is raised, so none of them calls ended().
    const auto refuse = [&](const QString& why) {
        debug.line(QStringLiteral("[RufflePlayer] network read refused (%1): %2").arg(why, shown));
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
    };
    QString problem;
    const std::optional<netrequest::Request> request = netrequest::fromQuery(query, problem);
    if (!request) {
        refuse(problem);
        return;
    }
    // Checked before the body is taken, so an offline refusal leaves the body in the store.
    if (PlayerWebProfile::instance().offline()) {
        refuse(QStringLiteral("the viewer is offline"));
        return;
    }
    QByteArray body;
    if (!request->body.isEmpty()) {
        // A token is used once: its body leaves the store and the byte count. A token that was
        // evicted or already used refuses the read.
        const auto kept = bodies_.constFind(request->body);
        if (kept == bodies_.constEnd()) {
            refuse(QStringLiteral("its body is gone"));
            return;
        }
        body = *kept;
        bodyBytes_ -= body.size();
        bodies_.remove(request->body);
        std::erase(bodyOrder_, request->body);
    }

    QNetworkRequest out(request->url);
    // With this policy each redirect waits on the redirected handler below, which approves only
    // http and https targets; at most kMaxRedirects are followed.
    out.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    out.setMaximumRedirectsAllowed(netrequest::kMaxRedirects);
    const int timeoutMs = netrequest::timeoutMs();
    out.setTransferTimeout(timeoutMs);
    for (const auto& [name, value] : request->headers) {
        out.setRawHeader(name, value);
    }
    // A POST whose movie set no content type is sent as form-encoded.
    if (request->method == "POST" && !out.hasRawHeader("Content-Type")) {
        out.setHeader(QNetworkRequest::ContentTypeHeader,
                      QByteArrayLiteral("application/x-www-form-urlencoded"));
    }
    QNetworkReply* reply = request->method == "POST" ? manager_->post(out, body) : manager_->get(out);
    ++inFlight_;
    // A page that goes away (its window closed) takes its reads with it.
    connect(job, &QObject::destroyed, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& to) {
        if (netrequest::isNetworkScheme(to.scheme())) {
            emit reply->redirectAllowed();
        }
    });
    auto tooLarge = std::make_shared<bool>(false);
    // total is -1 while the size is unknown, so received is checked too. The abort ends the reply
    // as canceled, and tooLarge later tells that apart from a time-out.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge](qint64 received, qint64 total) {
        if (received > netrequest::kMaxBytes || total > netrequest::kMaxBytes) {
            *tooLarge = true;
            reply->abort();
        }
    });
    QPointer<QWebEngineUrlRequestJob> answer(job);
    DebugOutput* log = &debug;
    // Runs on this object's thread. deleteLater comes first, so every branch below frees the
    // reply.
    connect(reply, &QNetworkReply::finished, this, [this, reply, answer, log, shown, tooLarge, timeoutMs] {
        reply->deleteLater();
        // The page went away, and the abort connected above ended the reply: only the slot is
        // freed.
        if (!answer) {
            ended();
            return;
        }
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        QString failure;
        // Order matters: the size abort and the transfer time-out both report
        // OperationCanceledError, so tooLarge is tested first. Examples: 64 MiB gives "more than
        // 64 MB", 30000 ms gives "no answer for 30 s".
        if (*tooLarge) {
            failure = QStringLiteral("more than %1 MB").arg(netrequest::kMaxBytes / (qint64{1024} * 1024));
        } else if (reply->error() == QNetworkReply::OperationCanceledError ||
                   reply->error() == QNetworkReply::TimeoutError) {
            failure = QStringLiteral("no answer for %1 s").arg(timeoutMs / 1000);
        } else if (status != 0 && (status < 200 || status > 299)) {
            failure = QStringLiteral("HTTP %1").arg(status);
        } else if (reply->error() != QNetworkReply::NoError) {
            failure = reply->errorString();
        }
        if (!failure.isEmpty()) {
            log->line(QStringLiteral("[RufflePlayer] network read failed (%1): %2").arg(failure, shown));
            answer->fail(status == 404 ? QWebEngineUrlRequestJob::UrlNotFound
                                       : QWebEngineUrlRequestJob::RequestFailed);
            ended();
            return;
        }
        const QByteArray type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        QByteArray content = reply->readAll();
        // Anything that is not a movie, such as variables, XML or text, is handed over untouched.
        if (!isMovie(content)) {
            NetworkReads::reply(answer, type, content);
            ended();
            return;
        }
        // A movie is inflated on a thread of its own, which sees only the bytes; the read counts as in
        // flight until it is answered. The object waits for the task before it goes (its destructor), and
        // a queued call to it is dropped with it.
        const int id = ++lastInflate_;
        // The job and its log details stay on this thread, found again by id; the task itself sees
        // only the id, the profile and the bytes.
        inflating_.insert(id, Inflating{answer, log, shown, type});
        const PlayerWebProfile* profile = &PlayerWebProfile::instance();
        movies_->start([this, id, profile, content = std::move(content)] {
            QString why;
            // An FWS file is already uncompressed. Any other movie is inflated with kMaxBytes as
            // its ceiling, and an empty result carries its reason in why.
            QByteArray plain = content.startsWith("FWS")
                                   ? content
                                   : movie::uncompressedMovie(content, netrequest::kMaxBytes, why);
            if (!plain.isEmpty()) {
                // The profile's movie filters run here on the pool thread, on the uncompressed
                // bytes.
                profile->filterMovie(plain);
            }
            // With this as context, the call is queued onto this object's thread.
            QMetaObject::invokeMethod(this, [this, id, why, plain] { inflated(id, plain, why); });
        });
    });
}

void NetworkReads::inflated(int id, const QByteArray& movie, const QString& problem) {
    // take removes the entry, so each id is answered once.
    const Inflating read = inflating_.take(id);
    // A gone job with an empty movie falls to reply, which ignores a null job; ended runs either
    // way.
    if (read.job && movie.isEmpty()) {
        read.debug->line(QStringLiteral("[RufflePlayer] network read refused (a movie %1): %2")
                             .arg(playerprotocol::forLog(problem), read.shown));
        read.job->fail(QWebEngineUrlRequestJob::RequestDenied);
    } else {
        reply(read.job, read.type, movie);
    }
    ended();
}

void NetworkReads::reply(const QPointer<QWebEngineUrlRequestJob>& job, const QByteArray& type,
                         const QByteArray& content) {
    if (!job) {
        return;
    }
    // The buffer's parent is the job, so it lives as long as the job needs it.
    auto* buffer = new QBuffer(job.data());
    buffer->setData(content);
    job->reply(netrequest::typeForMovie(type), buffer);
}

// A movie file: its signature, then a version byte (a text that starts "CWS=" is a page's variables).
bool NetworkReads::isMovie(const QByteArray& content) {
    // Byte 3 is the version. Fewer than 8 bytes, or a version outside 1 to 64, is not a movie, and
    // the bytes reach the page as they came.
    return content.size() >= 8 && movie::looksLikeMovie(content) && static_cast<quint8>(content[3]) >= 1 &&
           static_cast<quint8>(content[3]) <= 64;
}
