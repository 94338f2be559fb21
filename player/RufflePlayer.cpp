// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/RufflePlayer.h"

#include "core/DebugOutput.h"
#include "core/LogCategories.h"
#include "core/NativePath.h"
#include "player/PlayerDuties.h"
#include "player/movie/MovieFile.h"
#include "player/page/PlayerFilesFolder.h"
#include "player/page/PlayerPage.h"
#include "player/page/PlayerPageHost.h"
#include "player/page/PlayerProtocol.h"
#include "player/page/PlayerWebProfile.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineView>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The page, its scripts (those of the page's parts and of each duty, which the build names) and the engine.
const char* const requiredFiles[] = {"qorv-player.html", QORV_PAGE_SCRIPTS, "qorv-bootstrap.swf",
                                     "qorv-values.swf", "ruffle.js"};

// Reads the web channel's client script from Qt's resources; if the resource cannot be opened the
// text is empty, and the injected script then defines nothing.
QString webChannelScript() {
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Escapes the text for HTML and turns each line break into a <br>, so a problem of several lines
// keeps them in the plain page that showProblem writes.
QString htmlEscaped(const QString& text) {
    return text.toHtmlEscaped().replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

} // namespace

RufflePlayer::RufflePlayer(DebugOutput& debug, QWidget* parent)
    : QWidget(parent), debug_(debug), host_(new PlayerPageHost(this)), filesFolder_(filesFolder()) {
    PlayerWebProfile& web = PlayerWebProfile::instance();
    // The profile keeps pointers to files_ and debug_ under pageId_, so the player registers
    // before any page URL is built and removes itself in the destructor before those members go.
    pageId_ = web.addPlayer(&files_, &debug_);
    // The player's own files folder and each device-font folder are the folders the page may read
    // through files_ from the start; the book folder comes later, with Movie.
    files_.allowFolder(filesFolder_);
    fonts_ = DeviceFonts::korean();
    for (const QString& folder : std::as_const(fonts_.folders)) {
        files_.allowFolder(folder);
    }

    view_ = new QWebEngineView(this);
    view_->setContextMenuPolicy(Qt::NoContextMenu);
    // Navigations the host did not start come back to navigation(), where a duty may claim them.
    page_ = new PlayerPage(
        web.profile(), debug_, [this](const QUrl& url) { navigation(url); }, view_);
    QWebEngineSettings* settings = page_->settings();
    // Sound may start without a click, and scripts cannot open windows; link targets reach
    // newWindowRequested instead.
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    settings->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, true);
    // The colour of the page while it says that the movie is loading, so that no white area comes first.
    page_->setBackgroundColor(QColor(0xf2, 0xf2, 0xf2));

    // Injected at document creation in the main world, so qwebchannel.js is defined before any
    // page script runs and the page can reach the object registered as "host".
    QWebEngineScript channelScript;
    channelScript.setName(QStringLiteral("qwebchannel"));
    channelScript.setSourceCode(webChannelScript());
    channelScript.setInjectionPoint(QWebEngineScript::DocumentCreation);
    channelScript.setWorldId(QWebEngineScript::MainWorld);
    page_->scripts().insert(channelScript);
    auto* channel = new QWebChannel(page_);
    channel->registerObject(QStringLiteral("host"), host_);
    page_->setWebChannel(channel);
    view_->setPage(page_);
    // A window a movie asks for (a link with a target) is never made: its address is the link.
    connect(page_, &QWebEnginePage::newWindowRequested, this,
            [this](QWebEngineNewWindowRequest& request) { navigation(request.requestedUrl()); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    // Operations posted before the page is ready wait in outbox_; they all go in one batch once it
    // says it is ready.
    connect(host_, &PlayerPageHost::ready, this, [this] {
        pageReady_ = true;
        flush();
    });
    // Queued, so a batch of fscommands is handled on a later turn of the event loop rather than
    // inside the emission from the page.
    connect(host_, &PlayerPageHost::commands, this, &RufflePlayer::receiveCommands, Qt::QueuedConnection);
    connect(host_, &PlayerPageHost::answered, this, [this](int id, const QString& value) {
        // Only an id that ask() is still waiting on is stored; an answer that comes after its
        // time-out finds no loop and is dropped, so answers_ keeps no stale entries.
        if (QEventLoop* loop = waiting_.value(id)) {
            answers_.insert(id, value);
            loop->quit();
        }
    });
    connect(host_, &PlayerPageHost::started, this, &RufflePlayer::movieStarted);
    connect(host_, &PlayerPageHost::traced, this, &RufflePlayer::printTraces);
    connect(host_, &PlayerPageHost::log, this,
            [this](const QString& text) { debug_.line(QStringLiteral("[RufflePlayer] ") + text); });
    connect(host_, &PlayerPageHost::told, this,
            [this](const QString& name, const QString& kind, const QJsonArray& args) {
                // A message for a name no duty has is ignored.
                if (PlayerDuty* to = duty(name)) {
                    to->message(kind, args);
                }
            });
    // Answers the page waits for go to the named duty; an unknown name gives the empty text.
    host_->setAnswers([this](const QString& name, const QString& kind, const QJsonArray& args) {
        PlayerDuty* to = duty(name);
        return to ? to->answer(kind, args) : QString();
    });
    connect(page_, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus, int code) {
                // The movie is gone; a fresh page shows why and takes the next Movie. Pending calls give up
                // on their own time-out.
                pageReady_ = false;
                // Operations meant for the lost page are dropped, not replayed to the new one.
                outbox_ = QJsonArray();
                for (const auto& one : duties_) {
                    one->pageLost();
                }
                // pageReady_ is false here, so the "error" operation waits in the cleared outbox
                // and is the first thing the reloaded page receives.
                showProblem(QStringLiteral("The player stopped unexpectedly (exit code %1).").arg(code));
                // restarts_ is never reset, so the page is reloaded after the first three crashes
                // in the player's life; after the fourth, the problem stays shown.
                if (++restarts_ <= 3) {
                    loadPage();
                }
            });

    // The duties are made after every connection and before the first load, so the page cannot
    // reach a duty that does not yet exist.
    duties_ = makePlayerDuties(*this);
    // Without the files the page is never loaded; filesPresent has already written the problem
    // page instead.
    if (filesPresent()) {
        loadPage();
    }
}

// Linear search by name; the first duty with that name wins.
PlayerDuty* RufflePlayer::duty(const QString& name) const {
    for (const auto& one : duties_) {
        if (one->name() == name) {
            return one.get();
        }
    }
    return nullptr;
}

void RufflePlayer::addEndpoint(const QString& path, std::function<void(QWebEngineUrlRequestJob*)> handler) {
    PlayerWebProfile::instance().addEndpoint(pageId_, path, std::move(handler));
}

// A navigation of the page the host did not start, or a window the movie asked for: never followed.
void RufflePlayer::navigation(const QUrl& url) {
    // Each duty in turn may take the URL; the first one that does ends the search, and otherwise
    // nothing opens and the refusal is logged.
    for (const auto& one : duties_) {
        if (one->navigation(url)) {
            return;
        }
    }
    debug_.line(
        QStringLiteral("[RufflePlayer] navigation refused: %1").arg(playerprotocol::forLog(url.toString())));
}

void RufflePlayer::loadPage() {
    // The page's path is the files folder after the player's id, so the page and its scripts are
    // read from the allowed files folder.
    QUrl page = PlayerWebProfile::url(pageId_, filesFolder_ + QStringLiteral("/qorv-player.html"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("loading"), tr("Loading the book…"));
    query.addQueryItem(QStringLiteral("token"), PlayerWebProfile::instance().token(pageId_));
    if (tracing()) {
        query.addQueryItem(QStringLiteral("trace"), QStringLiteral("1"));
    }
    // The page asks for the fonts while it gets ready, before the player does.
    for (const QString& font : std::as_const(fonts_.sources)) {
        query.addQueryItem(QStringLiteral("font"), font);
    }
    page.setQuery(query);
    page_->load(page);
}

RufflePlayer::~RufflePlayer() {
    // Quitting each nested loop lets every waiting ask() unwind once control returns to it; there
    // it finds the player gone and gives the empty text.
    for (QEventLoop* loop : std::as_const(waiting_)) {
        loop->quit();
    }
    PlayerWebProfile::instance().removePlayer(pageId_);
}

bool RufflePlayer::tracing() {
    // Unset or non-numeric values read as 0, so tracing is off.
    return qEnvironmentVariableIntValue("QORV_TRACE") != 0;
}

void RufflePlayer::setTraceLabel(const QString& window, bool withMovieName) {
    traceWindow_ = window;
    traceWithMovieName_ = withMovieName;
}

// With window "popup", the movie name "quiz.swf" and withMovieName set, the prefix is "[popup
// quiz.swf] "; without a movie name it is "[popup] ".
void RufflePlayer::printTraces(const QJsonArray& lines) {
    // "[main] text", "[popup quiz.swf] text": each line as the movie wrote it, a trace of several lines
    // line by line. A burst goes out in one write.
    const QByteArray prefix =
        (QLatin1Char('[') + traceWindow_ +
         (traceWithMovieName_ && !traceMovieName_.isEmpty() ? QLatin1Char(' ') + traceMovieName_
                                                            : QString()) +
         QLatin1String("] "))
            .toUtf8();
    QByteArray out;
    for (const auto& value : lines) {
        const QByteArray text = value.toString().toUtf8();
        qsizetype from = 0;
        while (true) {
            // Splits on '\n': "a\nb" gives "[main] a" and "[main] b"; a trailing break, as in
            // "a\n", adds one empty prefixed line.
            const qsizetype end = text.indexOf('\n', from);
            out += prefix;
            out += text.mid(from, end < 0 ? -1 : end - from);
            out += '\n';
            if (end < 0) {
                break;
            }
            from = end + 1;
        }
    }
    // A single write of the whole burst keeps its lines together on standard error; the flush
    // makes them appear at once.
    std::fwrite(out.constData(), 1, static_cast<std::size_t>(out.size()), stderr);
    std::fflush(stderr);
}

QString RufflePlayer::filesFolder() {
    // QORV_RUFFLE_DIR reads as empty when it is not set; playerfiles::folder then gets only the
    // application's folder to work from.
    return playerfiles::folder(QCoreApplication::applicationDirPath(),
                               qEnvironmentVariable("QORV_RUFFLE_DIR"));
}

bool RufflePlayer::filesPresent() {
    QStringList missing;
    for (const char* name : requiredFiles) {
        // Every required file is checked, so one message names all the missing ones,
        // comma-separated.
        if (!QFileInfo::exists(filesFolder_ + QLatin1Char('/') + QLatin1String(name))) {
            missing << QLatin1String(name);
        }
    }
    if (missing.isEmpty()) {
        return true;
    }
    // Set before showProblem, so the message goes into a plain HTML page rather than to a player
    // page that will never load.
    filesMissing_ = true;
    showProblem(tr("The player's files are missing from %1: %2")
                    .arg(QDir::toNativeSeparators(filesFolder_), missing.join(QLatin1String(", "))));
    return false;
}

void RufflePlayer::showProblem(const QString& text) {
    debug_.line(QStringLiteral("[RufflePlayer] ") + text);
    // While the player page can load, the problem is an "error" operation for that page; otherwise
    // page_ is replaced by static HTML. problemShown is emitted either way.
    if (!filesMissing_) {
        post(QJsonArray{QStringLiteral("error"), text});
    } else {
        page_->setHtml(
            QStringLiteral("<html><body style=\"font:16px sans-serif;margin:2em\"><p>%1</p></body></html>")
                .arg(htmlEscaped(text)));
    }
    emit problemShown(text);
}

void RufflePlayer::Movie(const QString& path) {
    // An empty path or "about:blank" (any case) clears the movie rather than loading one.
    if (path.isEmpty() || path.compare(QLatin1String("about:blank"), Qt::CaseInsensitive) == 0) {
        post(QJsonArray{QStringLiteral("blank")});
        return;
    }
    if (filesMissing_) {
        debug_.line(
            QStringLiteral("[RufflePlayer] cannot play %1: the player's files are missing").arg(path));
        return;
    }
    const QUrl asUrl(path);
    const QString scheme = asUrl.scheme().toLower();
    QString bookUrl;
    QString baseUrl;
    QString backgroundColor;
    int stageWidth = 0;
    int stageHeight = 0;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        bookUrl = asUrl.toString(QUrl::FullyEncoded);
        baseUrl = asUrl.resolved(QUrl(QStringLiteral("."))).toString(QUrl::FullyEncoded);
    } else {
        // A file: URL becomes its local path; any other text is taken as a path, made native and
        // absolute before it is inspected.
        const QString given = scheme == QLatin1String("file") ? asUrl.toLocalFile() : path;
        const QString local = QFileInfo(nativepath::toNative(given)).absoluteFilePath();
        const MovieFileInfo info = inspectMovieFile(local);
        // Set before the problem check, so a movie that cannot play still reports whether it names
        // the pop-up command.
        movieOpensPopUps_ = info.opensPopUps;
        if (!info.problem.isEmpty()) {
            showProblem(tr("Cannot play the movie %1: %2").arg(path, info.problem));
            return;
        }
        const QString folder = QFileInfo(local).absolutePath();
        // The movie's folder becomes the book folder that files_ serves.
        files_.setBookFolder(folder);
        bookUrl = fileUrl(local);
        // The base keeps a trailing slash, so relative URLs resolve inside the folder: the folder
        // "/books/a" gives the base for "/books/a/".
        baseUrl = fileUrl(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
        backgroundColor = info.backgroundColor;
        stageWidth = info.stageWidth;
        stageHeight = info.stageHeight;
    }
    qCDebug(lcPlayer) << "movie" << bookUrl << "base" << baseUrl;
    // The file name of the URL's path: ".../quiz.swf" gives "quiz.swf", used in trace prefixes and
    // given to the duties as movieName().
    traceMovieName_ = QFileInfo(QUrl(bookUrl).path()).fileName();
    QJsonObject movie = engineOptions();
    movie.insert(QStringLiteral("book"), bookUrl);
    movie.insert(QStringLiteral("flashVars"), flashVars_);
    movie.insert(QStringLiteral("base"), baseUrl);
    movie.insert(QStringLiteral("scale"), scale_);
    movie.insert(QStringLiteral("backgroundColor"), backgroundColor);
    movie.insert(QStringLiteral("stageWidth"), stageWidth);
    movie.insert(QStringLiteral("stageHeight"), stageHeight);
    // The movie reads the screen the window is on in device pixels, as the control on Windows gave it.
    if (const QScreen* screen = view_->screen() ? view_->screen() : QGuiApplication::primaryScreen()) {
        const QSize size = screen->size() * screen->devicePixelRatio();
        movie.insert(QStringLiteral("screenWidth"), size.width());
        movie.insert(QStringLiteral("screenHeight"), size.height());
    }
    // post holds a "load" until the end of the current turn, so variables set right after Movie go
    // in the same batch.
    post(QJsonArray{QStringLiteral("load"), movie});
}

// What every movie of this player starts with: the bootstrap movie and the device fonts.
QJsonObject RufflePlayer::engineOptions() const {
    QJsonObject options;
    options.insert(QStringLiteral("bootstrap"),
                   fileUrl(filesFolder_ + QStringLiteral("/qorv-bootstrap.swf")));
    options.insert(QStringLiteral("values"), fileUrl(filesFolder_ + QStringLiteral("/qorv-values.swf")));
    options.insert(QStringLiteral("fontSources"), QJsonArray::fromStringList(fonts_.sources));
    options.insert(QStringLiteral("defaultFonts"), fonts_.defaults);
    // The device-font renderer is sent only when one is set.
    if (!fonts_.renderer.isEmpty()) {
        options.insert(QStringLiteral("deviceFontRenderer"), fonts_.renderer);
    }
    return options;
}

void RufflePlayer::prepare() {
    // With the files missing there is no player page to prepare.
    if (!filesMissing_) {
        post(QJsonArray{QStringLiteral("prepare"), engineOptions()});
    }
}

void RufflePlayer::release() {
    // The duties hear of the release first, while the window's state is still in place.
    for (const auto& one : duties_) {
        one->released();
    }
    // Clearing the handler and the queue means no command of the last window is delivered to the
    // next one.
    handler_ = nullptr;
    commands_.clear();
    // The next window's movies start as in a new player: no FlashVars of the last one.
    flashVars_.clear();
    // These defaults match the member initialisers, so a released player starts like a new one.
    scale_ = QStringLiteral("showAll");
    traceWindow_ = QStringLiteral("main");
    traceWithMovieName_ = false;
    traceMovieName_.clear();
    post(QJsonArray{QStringLiteral("waiting")});
}

void RufflePlayer::FlashVars(const QString& vars) {
    flashVars_ = vars;
}

void RufflePlayer::Scale(const QString& mode) {
    // The translated mode is kept for the next Movie and sent to the current one.
    scale_ = playerprotocol::ruffleScaleMode(mode);
    post(QJsonArray{QStringLiteral("scale"), scale_});
}

void RufflePlayer::SetVariable(const QString& name, const QString& value) {
    // The name is made absolute by playerprotocol::absoluteVariableName before it goes to the
    // page.
    post(QJsonArray{QStringLiteral("set"), playerprotocol::absoluteVariableName(name), value});
}

QString RufflePlayer::GetVariable(const QString& name) {
    // Blocks in ask() until the movie answers or answerTimeout_ passes.
    return ask(QJsonArray{QStringLiteral("get"), playerprotocol::absoluteVariableName(name)});
}

QString RufflePlayer::CallFunction(const QString& request) {
    const playerprotocol::InvokeRequest invoke = playerprotocol::parseInvokeRequest(request);
    // A request with no function name is logged, cut to its first 200 characters, and answered
    // with the empty text without asking the page.
    if (invoke.name.isEmpty()) {
        debug_.line(
            QStringLiteral("[RufflePlayer] request without a function name: %1").arg(request.left(200)));
        return {};
    }
    return ask(QJsonArray{QStringLiteral("call"), invoke.name, QJsonArray::fromStringList(invoke.arguments)});
}

void RufflePlayer::Stop() {
    post(QJsonArray{QStringLiteral("stop")});
}

void RufflePlayer::setFSCommandHandler(FSCommandHandler handler) {
    handler_ = std::move(handler);
}

void RufflePlayer::allowFolder(const QString& folder) {
    files_.allowFolder(folder);
}

void RufflePlayer::post(const QJsonArray& operation) {
    outbox_.append(operation);
    // While a deferred flush is pending, every operation joins its batch: after Movie, a
    // SetVariable in the same turn arrives with the "load".
    if (flushQueued_) {
        return;
    }
    // A new movie waits for the end of the current go, so the page sees the variables set right after
    // Movie together with the movie and can hand them over before its first frame. Everything else goes
    // at once: a variable set on a playing movie reaches it without waiting for a turn of the event loop.
    const QString kind = operation.at(0).toString();
    // Only "load", "blank" and "error" are deferred; every other operation is flushed immediately,
    // unless a flush is already pending.
    if (kind != QLatin1String("load") && kind != QLatin1String("blank") && kind != QLatin1String("error")) {
        flush();
        return;
    }
    flushQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        flushQueued_ = false;
        flush();
    });
}

void RufflePlayer::flush() {
    // Nothing is sent before the page is ready; the outbox keeps everything for the ready signal.
    if (!pageReady_ || outbox_.isEmpty()) {
        return;
    }
    // The compact JSON of the outbox is a valid JavaScript array literal, so the whole batch
    // becomes one argument to qorv.post. The outbox is emptied first, so any later post starts a
    // new batch.
    const QString batch = QString::fromUtf8(QJsonDocument(outbox_).toJson(QJsonDocument::Compact));
    outbox_ = QJsonArray();
    page_->runJavaScript(QStringLiteral("qorv.post(%1)").arg(batch));
}

void RufflePlayer::unloadMovie() {
    // The duties are told before the movie goes, whether or not the page is ready.
    for (const auto& one : duties_) {
        one->unloading();
    }
    if (!pageReady_) {
        // No movie has run on the page yet, and the one waiting for it must not start later either.
        outbox_ = QJsonArray();
        return;
    }
    // The page handles operations in order, so the answer to this "get" comes only after the blank
    // is done; ask() blocks until then or its time-out.
    post(QJsonArray{QStringLiteral("blank")});
    // Answered once the page has come to it, after the unload.
    ask(QJsonArray{QStringLiteral("get"), QStringLiteral("_level0")});
}

QString RufflePlayer::ask(QJsonArray operation) {
    if (filesMissing_) {
        return {};
    }
    // The id goes right after the operation's name: ["get", "_level0"] becomes ["get", 7,
    // "_level0"] for question 7.
    const int id = ++lastQuestion_;
    operation.insert(1, id);
    post(operation);
    // flush() also sends a batch that post deferred, so a question asked right after Movie carries
    // the "load" with it.
    flush();
    QEventLoop loop;
    waiting_.insert(id, &loop);
    // The timer belongs to the loop, so it dies with it and cannot quit a later loop.
    QTimer::singleShot(answerTimeout_, &loop, &QEventLoop::quit);
    QPointer<RufflePlayer> self(this);
    // User input is held back during the wait, but timers and page signals still run, so
    // "answered" can quit the loop.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The player may be destroyed while the loop runs (the destructor quits it); then no member
    // may be touched.
    if (!self) {
        return {};
    }
    waiting_.remove(id);
    if (!answers_.contains(id)) {
        // The log names the operation and its argument, which sits at index 2 after the id.
        debug_.line(QStringLiteral("[RufflePlayer] no answer from the movie to %1 %2")
                        .arg(operation.at(0).toString(), operation.at(2).toString()));
        return {};
    }
    return answers_.take(id);
}

void RufflePlayer::receiveCommands(const QJsonArray& commandsAndArgs) {
    // Items come as command/argument pairs; an odd last item is ignored, so ["a", "1", "b"] queues
    // only ("a", "1").
    for (qsizetype i = 0; i + 1 < commandsAndArgs.size(); i += 2) {
        commands_.emplace_back(commandsAndArgs.at(i).toString(), commandsAndArgs.at(i + 1).toString());
    }
    // A handler that waits (a dialog, GetVariable) lets later batches arrive inside it; they join the queue
    // and are delivered after it returns, so the order never changes.
    if (delivering_) {
        return;
    }
    // Commands are delivered one at a time from the front of the queue, in the order the movie
    // sent them.
    delivering_ = true;
    QPointer<RufflePlayer> self(this);
    while (!commands_.empty()) {
        const auto [command, args] = commands_.front();
        commands_.pop_front();
        const QString& name = command;
        const QString& text = args;
        // Duties see each command first; any_of stops at the first duty that takes it, and the
        // handler then never sees it.
        if (std::any_of(duties_.cbegin(), duties_.cend(),
                        [&name, &text](const auto& one) { return one->command(name, text); })) {
            // A duty may destroy the player while it handles a command, so the player is checked
            // before it goes on.
            if (!self) {
                return;
            }
            continue;
        }
        // Without a handler the command is dropped, not kept for one set later.
        if (!handler_) {
            continue;
        }
        // A copy keeps the running function alive if the call replaces or clears handler_, for
        // example through setFSCommandHandler or release.
        const FSCommandHandler handler = handler_;
        // A throwing handler is logged; the remaining commands are still delivered and the
        // exception does not reach Qt's event handling.
        try {
            handler(command, args);
        } catch (const std::exception& e) {
            debug_.line(QStringLiteral("[RufflePlayer] command %1 failed: %2")
                            .arg(command, QString::fromUtf8(e.what())));
        } catch (...) {
            debug_.line(QStringLiteral("[RufflePlayer] command %1 failed").arg(command));
        }
        if (!self) {
            return;
        }
    }
    // Reached only when the queue is empty; the early returns above happen only after the player
    // is gone.
    delivering_ = false;
}
