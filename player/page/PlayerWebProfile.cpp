// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/page/PlayerWebProfile.h"

#include "core/DebugOutput.h"
#include "player/movie/SwfFile.h"
#include "player/page/PlayerProtocol.h"
#include "player/page/ServedFiles.h"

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
#include <algorithm>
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

// The pages never reach the network themselves: the movies' reads go through the host (the web reads) and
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

PlayerWebProfile::PlayerWebProfile() : profile_(new QWebEngineProfile(QCoreApplication::instance())) {
    setParent(profile_);
    profile_->setHttpCacheType(QWebEngineProfile::NoCache);
    profile_->installUrlSchemeHandler(scheme, this);
    // --offline, or QORV_OFFLINE set to anything but 0 (for an administrator, machine-wide).
    const QString offline = qEnvironmentVariable("QORV_OFFLINE");
    offline_ = !offline.isEmpty() && offline != QLatin1String("0");
    profile_->setUrlRequestInterceptor(new NoDirectNetwork(
        [this](const QUrl& page, const QUrl& request) {
            qsizetype idEnd = 0;
            const auto player = playerOf(page, idEnd);
            if (player != players_.constEnd()) {
                player->debug->line(QStringLiteral("[RufflePlayer] refused: %1")
                                        .arg(playerprotocol::forLog(request.toString())));
            }
        },
        this));
}

QString PlayerWebProfile::addPlayer(const ServedFiles* files, DebugOutput* debug) {
    QString id = QStringLiteral("p%1").arg(++lastId_);
    players_.insert(id, Player{files, debug, {}, playerprotocol::randomToken()});
    return id;
}

QString PlayerWebProfile::token(const QString& id) const {
    return players_.value(id).token;
}

void PlayerWebProfile::addEndpoint(const QString& id, const QString& path, Endpoint endpoint) {
    const auto player = players_.find(id);
    if (player != players_.end()) {
        player->endpoints[path] = std::move(endpoint);
    }
}

void PlayerWebProfile::addMovieFilter(MovieFilter filter) {
    if (std::find(movieFilters_.begin(), movieFilters_.end(), filter) == movieFilters_.end()) {
        movieFilters_.push_back(filter);
        unfiltered_.clear();
    }
}

bool PlayerWebProfile::filterMovie(QByteArray& movie) const {
    bool changed = false;
    for (const MovieFilter& filter : movieFilters_) {
        changed = filter(movie) || changed;
    }
    return changed;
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
    const auto endpoint = player->endpoints.constFind(path.mid(idEnd));
    if (endpoint != player->endpoints.constEnd() &&
        QUrlQuery(url).queryItemValue(QStringLiteral("token")) == player->token) {
        (*endpoint)(job);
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
    QIODevice* answer = filteredMovie(file, job);
    job->reply(type == "text/html" || type == "text/javascript" ? type : playerprotocol::typeForMovie(type),
               answer ? answer : file);
}

QIODevice* PlayerWebProfile::filteredMovie(QFile* file, QObject* parent) {
    const QByteArray signature = file->peek(3);
    if (signature != "FWS" && signature != "CWS" && signature != "ZWS") {
        return nullptr;
    }
    const QFileInfo info(*file);
    const std::pair<qint64, qint64> stamp{info.size(), info.lastModified().toMSecsSinceEpoch()};
    const QString path = info.absoluteFilePath();
    if (movieFilters_.empty() || unfiltered_.value(path) == stamp) {
        return nullptr;
    }
    // Inflated once for all the filters; a movie none of them changes goes as it is on disk. One too
    // damaged or too large to inflate is left to the engine, which says what is wrong with it.
    QByteArray movie = file->readAll();
    file->seek(0);
    if (signature != "FWS") {
        QString problem;
        movie = movie::uncompressedMovie(movie, movie::kMaxInflatedSize, problem);
        if (!problem.isEmpty()) {
            movie.clear();
        }
    }
    if (movie.isEmpty() || !filterMovie(movie)) {
        unfiltered_.insert(path, stamp);
        return nullptr;
    }
    auto* buffer = new QBuffer(parent);
    buffer->setData(movie);
    return buffer;
}
