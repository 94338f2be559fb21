// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/PlayerWebProfile.h"

#include "core/DebugOutput.h"
#include "player/BookLinks.h"
#include "player/NetworkReads.h"
#include "player/NetworkRequest.h"
#include "player/PrintActions.h"
#include "player/ServedFiles.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QQuickWindow>
#include <QUrlQuery>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <functional>

void PlayerWebProfile::registerUrlScheme() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    QWebEngineUrlScheme qorv(scheme);
    qorv.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    qorv.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled |
                  QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
    QWebEngineUrlScheme::registerScheme(qorv);
}

void PlayerWebProfile::prepareApplication(bool graphicsCard) {
    registerUrlScheme();
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    const auto add = [&flags](const char* name, const char* flag) {
        if (!flags.contains(name)) {
            flags += flags.isEmpty() ? QByteArray(flag) : QByteArray(" ") + flag;
        }
    };
    // Pages of one site share a renderer process.
    add("--process-per-site", "--process-per-site");
    // The player's engine is a 14 MB WebAssembly module of which a book uses a part: its functions are
    // compiled when first called. That kept about 40-50 MB out of the renderer, and the first frame came
    // no later.
    add("--js-flags", "--js-flags=--wasm-lazy-compilation");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    // The web views are composited with OpenGL. Without a graphics card (a virtual machine, Xvfb) the
    // driver's software rasteriser redraws the whole window at every frame and can take more than a core,
    // which makes a second player start slowly. Qt Quick's software scene graph draws by the CPU instead.
    if (!graphicsCard && !qEnvironmentVariableIsSet("QT_QUICK_BACKEND")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

PlayerWebProfile& PlayerWebProfile::instance() {
    registerUrlScheme();
    // Owned by the application object, so that it outlives every page.
    static PlayerWebProfile* self = new PlayerWebProfile();
    return *self;
}

namespace {

// The pages never reach the network themselves: the movies' reads go through the host (NetworkReads) and
// their links to the reader's programs. Anything else that would leave for the web is stopped here, so
// that no way round those two (a form, a picture, a socket) reaches a server, offline or not.
class NoDirectNetwork : public QWebEngineUrlRequestInterceptor {
public:
    NoDirectNetwork(std::function<void(const QUrl&, const QUrl&)> refused, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), refused_(std::move(refused)) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override {
        const QString scheme = info.requestUrl().scheme().toLower();
        if (scheme == QLatin1String(PlayerWebProfile::scheme) || scheme == QLatin1String("data") ||
            scheme == QLatin1String("blob")) {
            return;
        }
        info.block(true);
        refused_(info.firstPartyUrl(), info.requestUrl());
    }

private:
    std::function<void(const QUrl&, const QUrl&)> refused_;
};

} // namespace

PlayerWebProfile::PlayerWebProfile()
    : profile_(new QWebEngineProfile(QCoreApplication::instance())), network_(new NetworkReads(this)) {
    setParent(profile_);
    profile_->setHttpCacheType(QWebEngineProfile::NoCache);
    profile_->installUrlSchemeHandler(scheme, this);
    // --offline, or QORV_OFFLINE set to anything but 0 (for an administrator, machine-wide).
    const QString offline = qEnvironmentVariable("QORV_OFFLINE");
    network_->setOffline(!offline.isEmpty() && offline != QLatin1String("0"));
    profile_->setUrlRequestInterceptor(new NoDirectNetwork(
        [this](const QUrl& page, const QUrl& request) {
            qsizetype idEnd = 0;
            const auto player = playerOf(page, idEnd);
            if (player != players_.constEnd()) {
                player->debug->line(
                    QStringLiteral("[RufflePlayer] refused: %1").arg(booklinks::forLog(request.toString())));
            }
        },
        this));
}

void PlayerWebProfile::setOffline(bool offline) {
    network_->setOffline(offline);
}

bool PlayerWebProfile::offline() const {
    return network_->offline();
}

QString PlayerWebProfile::addPlayer(const ServedFiles* files, DebugOutput* debug,
                                    std::function<void(QWebEngineUrlRequestJob*)> startPrint) {
    QString id = QStringLiteral("p%1").arg(++lastId_);
    players_.insert(id, Player{files, debug, std::move(startPrint)});
    return id;
}

void PlayerWebProfile::removePlayer(const QString& id) {
    players_.remove(id);
}

QUrl PlayerWebProfile::url(const QString& id, const QString& path) {
    QUrl url;
    url.setScheme(QLatin1String(scheme));
    url.setHost(QLatin1String(host));
    url.setPath(QLatin1Char('/') + id + path);
    return url;
}

QHash<QString, PlayerWebProfile::Player>::const_iterator PlayerWebProfile::playerOf(const QUrl& url,
                                                                                    qsizetype& idEnd) const {
    const QString path = url.path(QUrl::FullyDecoded);
    idEnd = path.indexOf(QLatin1Char('/'), 1);
    return url.host() == QLatin1String(host) && path.startsWith(QLatin1Char('/')) && idEnd > 1
               ? players_.constFind(path.mid(1, idEnd - 1))
               : players_.constEnd();
}

void PlayerWebProfile::requestStarted(QWebEngineUrlRequestJob* job) {
    const QUrl url = job->requestUrl();
    const QString path = url.path(QUrl::FullyDecoded);
    qsizetype idEnd = 0;
    const auto player = playerOf(url, idEnd);
    if (player == players_.constEnd()) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    if (QStringView(path).mid(idEnd) == QLatin1String(sharedObjectsPath)) {
        answerSharedObjects(job, *player);
        return;
    }
    if (QStringView(path).mid(idEnd) == QLatin1String(printPath)) {
        if (player->startPrint) {
            player->startPrint(job);
        } else {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
        }
        return;
    }
    if (QStringView(path).mid(idEnd) == QLatin1String(networkPath)) {
        network_->start(job, *player->debug);
        return;
    }
    const ServedFiles::Result found = player->files->resolve(path.mid(idEnd));
    static const bool traced = qEnvironmentVariableIsSet("QORV_PLAYER_CONSOLE");
    if (traced) {
        player->debug->line(QStringLiteral("[RufflePlayer] request %1: %2").arg(path, found.file));
    }
    if (found.status != ServedFiles::Status::Served) {
        const bool refused = found.status == ServedFiles::Status::Refused;
        player->debug->line(
            QStringLiteral("[RufflePlayer] %1: %2")
                .arg(refused ? QStringLiteral("refused") : QStringLiteral("not found"), found.file));
        job->fail(refused ? QWebEngineUrlRequestJob::RequestDenied : QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto* file = new QFile(found.file, job);
    if (!file->open(QIODevice::ReadOnly)) {
        player->debug->line(QStringLiteral("[RufflePlayer] cannot read: %1").arg(found.file));
        job->fail(QWebEngineUrlRequestJob::RequestFailed);
        return;
    }
    // The page and its scripts are the player's own, in UTF-8; a movie's text files get the reader's code
    // page for System.useCodepage.
    const QByteArray type = ServedFiles::mimeType(found.file).toUtf8();
    QIODevice* answer = movieWithPrintActions(file, job);
    job->reply(type == "text/html" || type == "text/javascript" ? type : netrequest::typeForMovie(type),
               answer ? answer : file);
}

QIODevice* PlayerWebProfile::movieWithPrintActions(QFile* file, QObject* parent) {
    const QByteArray signature = file->peek(3);
    if (signature != "FWS" && signature != "CWS") {
        return nullptr;
    }
    const QFileInfo info(*file);
    const std::pair<qint64, qint64> stamp{info.size(), info.lastModified().toMSecsSinceEpoch()};
    const QString path = info.absoluteFilePath();
    if (withoutPrintActions_.value(path) == stamp) {
        return nullptr;
    }
    QByteArray movie = file->readAll();
    file->seek(0);
    if (!printactions::rewrite(movie)) {
        withoutPrintActions_.insert(path, stamp);
        return nullptr;
    }
    auto* buffer = new QBuffer(parent);
    buffer->setData(movie);
    return buffer;
}

void PlayerWebProfile::setSharedObjects(const QString& dataFolder, const QString& startMovie) {
    sharedObjectsData_ = dataFolder;
    startMovie_ = startMovie;
    sharedObjects_.reset();
}

// The page's stand-in for the browser's local storage, which Ruffle keeps shared objects in: "get" answers
// the object's .sol file in base64 (or fails when there is none), "put" stores one and answers "1" once
// it is on the medium (or fails, and the movie's flush() returns false), "delete" removes one. The page
// waits for each answer, as Flash did, so that flush() and getLocal() stay synchronous for the movie.
void PlayerWebProfile::answerSharedObjects(QWebEngineUrlRequestJob* job, const Player& player) {
    if (!sharedObjects_ && !startMovie_.isEmpty()) {
        // Reading the start movie for the book's digest waits until a movie keeps something.
        sharedObjects_.emplace(sharedobjects::bookFolder(sharedObjectsData_, startMovie_));
    }
    const QUrlQuery query(job->requestUrl());
    const QString op = query.queryItemValue(QStringLiteral("op"));
    const QString name = query.queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded);
    const std::optional<QString> object =
        sharedObjects_ ? sharedobjects::objectPath(name, QFileInfo(startMovie_).absolutePath())
                       : std::nullopt;
    if (!object) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    QByteArray answer;
    if (op == QLatin1String("get")) {
        const std::optional<QByteArray> sol = sharedObjects_->read(*object);
        if (!sol) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        answer = sol->toBase64();
    } else if (op == QLatin1String("put")) {
        const QByteArray sol = QByteArray::fromBase64(
            query.queryItemValue(QStringLiteral("value"), QUrl::FullyDecoded).toLatin1());
        if (!sharedObjects_->write(*object, sol)) {
            player.debug->line(QStringLiteral("[RufflePlayer] shared object not saved: %1").arg(*object));
            job->fail(QWebEngineUrlRequestJob::RequestFailed);
            return;
        }
        answer = "1";
    } else if (op == QLatin1String("delete")) {
        sharedObjects_->remove(*object);
        answer = "1";
    } else {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    auto* buffer = new QBuffer(job);
    buffer->setData(answer);
    job->reply("text/plain", buffer);
}
