// SPDX-License-Identifier: GPL-3.0-or-later
// Figures of the real player: start-up to the first fscommand, fscommand throughput with 50 KB arguments,
// the fscommand -> SetVariable -> movie round trip, the memory of the whole process tree, a movie's
// flush() of a 10 KB shared object, and a movie's 100 KB POST to a web server on 127.0.0.1 and its answer.
// Usage: qorv_player_bench [ROUNDS]. The "value <key> <number> <unit>" lines are read by bench/run.sh.
#include "PlayerFixtures.h"
#include "core/DebugOutput.h"
#include "platform/Platform.h"
#include "player/RufflePlayer.h"
#include "player/page/PlayerWebProfile.h"
#include "player/storage/SharedObjects.h"
#include "player/storage/SharedObjectsDuty.h"
#include "tools/swf/SwfWriter.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPrinter>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

class StderrDebugOutput : public DebugOutput {
public:
    void line(const QString& text) override {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        lines << text;
    }
    QStringList lines;
};

// Sleeps in the event loop between looks: processEvents() with a time limit does not wait for events, and
// a loop of it would take a core from the web engine that is being measured.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 120000) {
    QDeadlineTimer deadline(timeoutMs);
    QTimer look;
    look.start(5);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// Kilobytes of one process's status or smaps_rollup field ("VmRSS:", "Pss:").
long field(const QString& file, const QByteArray& name) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(name)) {
            return line.mid(name.size()).trimmed().split(' ').value(0).toLong();
        }
    }
    return 0;
}

QList<long> processTree(long root) {
    QList<long> tree{root};
    for (qsizetype i = 0; i < tree.size(); ++i) {
        const QStringList tasks =
            QDir(QStringLiteral("/proc/%1/task").arg(tree[i])).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& task : tasks) {
            QFile children(QStringLiteral("/proc/%1/task/%2/children").arg(tree[i]).arg(task));
            if (children.open(QIODevice::ReadOnly)) {
                for (const QByteArray& pid : children.readAll().split(' ')) {
                    if (!pid.trimmed().isEmpty()) {
                        tree << pid.trimmed().toLong();
                    }
                }
            }
        }
    }
    return tree;
}

void printMemory(const char* when) {
    long rss = 0;
    long pss = 0;
    const QList<long> tree = processTree(QCoreApplication::applicationPid());
    for (long pid : tree) {
        rss += field(QStringLiteral("/proc/%1/status").arg(pid), "VmRSS:");
        pss += field(QStringLiteral("/proc/%1/smaps_rollup").arg(pid), "Pss:");
    }
    std::printf("memory %-28s %2lld processes, RSS sum %6.0f MB, PSS sum %6.0f MB\n", when,
                static_cast<long long>(tree.size()), rss / 1024.0, pss / 1024.0);
}

struct Bench {
    StderrDebugOutput debug;
    std::unique_ptr<RufflePlayer> player = std::make_unique<RufflePlayer>(debug);
    QList<QPair<QString, QString>> received;
    Bench() {
        player->resize(800, 600);
        player->show();
        player->setFSCommandHandler([this](const QString& c, const QString& a) { received.append({c, a}); });
    }
    bool has(const QString& command) const {
        return std::any_of(received.begin(), received.end(),
                           [&](const auto& r) { return r.first == command; });
    }
    // Plays the movie until it sends command and returns its argument; nullopt when it never does.
    std::optional<QString> playUntil(const QString& movie, const QString& command) {
        player->Movie(movie);
        if (!waitFor([&] { return has(command); })) {
            return std::nullopt;
        }
        return std::find_if(received.begin(), received.end(),
                            [&](const auto& r) { return r.first == command; })
            ->second;
    }
};

} // namespace

// A movie that keeps a 10 KB text in a shared object and flushes it kFlushes times, each with a new
// counter, timing each flush() with getTimer(); it sends "flushed" with the total milliseconds and how many
// flushes returned true.
constexpr int kFlushes = 20;
std::vector<std::uint8_t> flushingMovie() {
    swf::SwfWriter movie(swf::Stage{400, 300, 30.0, 8});
    swf::Actions a;
    a.push("so")
        .push({"bench", 1})
        .push("SharedObject")
        .getVariable()
        .push("getLocal")
        .callMethod()
        .setVariable();
    a.push("so").getVariable().push("data").getMember().storeRegister(1).pop();
    a.push({swf::Register{1}, "text", std::string(10 * 1024, 'x')}).setMember();
    a.push({"total", 0}).setVariable().push({"trues", 0}).setVariable();
    for (int i = 0; i < kFlushes; ++i) {
        a.push({swf::Register{1}, "counter", i}).setMember();
        a.push("t").getTime().setVariable();
        // trues += flush() (true counts 1)
        a.push("trues").push("trues").getVariable();
        a.push(0).push("so").getVariable().push("flush").callMethod().add2().setVariable();
        a.push("total")
            .push("total")
            .getVariable()
            .getTime()
            .push("t")
            .getVariable()
            .subtract()
            .add2()
            .setVariable();
    }
    a.fscommand("flushed", [](swf::Actions& x) {
        x.push("total").getVariable().push(" ").add2().push("trues").getVariable().add2();
    });
    a.stop();
    movie.doAction(a);
    movie.showFrame();
    return movie.finish();
}

// An HTTP server that answers every request, once its body has come, with "size=<bytes of the body>&".
class EchoServer {
public:
    EchoServer() {
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { read(socket); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/echo").arg(server_.serverPort()); }

private:
    void read(QTcpSocket* socket) {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        const qsizetype at = buffer.toLower().indexOf("content-length:");
        const qsizetype length =
            at < 0 || at > end
                ? 0
                : buffer.mid(at + 15, buffer.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        if (buffer.size() < end + 4 + length) {
            return;
        }
        const QByteArray answer = "size=" + QByteArray::number(length) + "&";
        buffers_.remove(socket);
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: " +
                      QByteArray::number(answer.size()) + "\r\n\r\n" + answer);
    }
    QTcpServer server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
};

// A movie that posts a LoadVars holding one 100 KB text ("data=xxx...") to url kPosts times, one after the
// other, timing each from sendAndLoad to its onLoad with getTimer(); it sends "posted" with the total
// milliseconds and the size the server got last.
constexpr int kPosts = 10;
constexpr int kPostBytes = 100 * 1024;
std::vector<std::uint8_t> postingMovie(const std::string& url) {
    swf::SwfWriter movie(swf::Stage{400, 300, 30.0, 8});
    swf::Actions a;
    a.push({"send", 0, "LoadVars"}).newObject().setVariable();
    // A push holds at most 64 KB: the text is two halves joined.
    const std::string half(kPostBytes / 2, 'x');
    a.push("send").getVariable().push("data").push(half).push(half).add2().setMember();
    a.push({"back", 0, "LoadVars"}).newObject().setVariable();
    a.push({"n", 0}).setVariable().push({"total", 0}).setVariable();
    const auto post = [&url](swf::Actions& x) {
        x.push("t").getTime().setVariable();
        x.push("POST").push("back").getVariable().push({url, 3});
        x.push("send").getVariable().push("sendAndLoad").callMethod().pop();
    };
    swf::Actions onLoad;
    onLoad.push("total")
        .push("total")
        .getVariable()
        .getTime()
        .push("t")
        .getVariable()
        .subtract()
        .add2()
        .setVariable();
    onLoad.push("n").push("n").getVariable().increment().setVariable();
    const swf::Label done = onLoad.newLabel();
    onLoad.push("n").getVariable().push(kPosts).less2().not_().if_(done);
    post(onLoad);
    onLoad.return_();
    onLoad.bind(done);
    onLoad.fscommand("posted", [](swf::Actions& x) {
        x.push("total")
            .getVariable()
            .push(" ")
            .add2()
            .push("back")
            .getVariable()
            .push("size")
            .getMember()
            .add2();
    });
    a.push("back").getVariable().push("onLoad").defineFunction("", {"ok"}, onLoad).setMember();
    post(a);
    a.stop();
    movie.doAction(a);
    movie.showFrame();
    return movie.finish();
}

// The page to print of the tests, printing itself in its first frame (printNum(0, "bmovie")), which
// then sends "printing" and stops.
std::vector<std::uint8_t> printingMovie() {
    swf::Actions a;
    a.push({"print:#bmovie", "_level0"}).getUrl2();
    a.fscommand("printing", "");
    a.stop();
    return playerfixtures::printPageMovie(a, {});
}

// The documents of the jobs the test printing system's queue has taken (scripts/test-env.sh).
QStringList spooledJobs() {
    QDir spool(qEnvironmentVariable("QORV_CUPS_SPOOL"));
    QStringList files;
    for (const QString& name : spool.entryList({QStringLiteral("d*-001")}, QDir::Files, QDir::Name)) {
        files << spool.filePath(name);
    }
    return files;
}

// Waits until the queue holds more than `before` jobs, the last one written whole.
bool jobArrived(qsizetype before) {
    return waitFor([&] {
        const QStringList jobs = spooledJobs();
        if (jobs.size() <= before) {
            return false;
        }
        QFile last(jobs.constLast());
        return last.open(QIODevice::ReadOnly) && last.readAll().trimmed().endsWith("%%EOF");
    });
}

int main(int argc, char** argv) {
    PlayerWebProfile::prepareApplication(platform::hasGraphicsCard());
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("QORV_RUFFLE_DIR")) {
        qputenv("QORV_RUFFLE_DIR", QORV_PLAYER_FILES_DIR);
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    QTemporaryDir temp;
    using namespace playerfixtures;
    save(quietMovie(), temp.path() + "/quiet.swf");
    save(burstMovie(kBurst, kBigArgumentSize, 2), temp.path() + "/burst.swf");
    save(talkingMovie({"reply"}), temp.path() + "/talk.swf");

    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        Bench b;
        b.player->Movie(temp.path() + "/quiet.swf");
        if (!waitFor([&] { return b.has("ready"); })) {
            std::printf("the quiet movie never started\n");
            return 1;
        }
        std::printf("start-up to first fscommand (new player)        %7.0f ms\n", double(clock.elapsed()));
        clock.restart();
        b.player->Movie(temp.path() + "/quiet.swf");
        b.received.clear();
        waitFor([&] { return b.has("ready"); });
        std::printf("start-up to first fscommand (page already there) %7.0f ms\n", double(clock.elapsed()));
    }

    {
        // From the handler's call with "start" to its call with "done" of the second (warm) round, as the
        // reference page times it.
        std::vector<double> perSecond;
        QElapsedTimer clock;
        qint64 startNs = -1;
        qint64 doneNs = -1;
        std::unique_ptr<Bench> b;
        for (int round = 0; round < rounds; ++round) {
            b.reset();
            b = std::make_unique<Bench>();
            clock.start();
            startNs = -1;
            doneNs = -1;
            b->player->setFSCommandHandler([&](const QString& c, const QString& a) {
                if (c == QLatin1String("start")) {
                    startNs = clock.nsecsElapsed();
                    b->received.clear();
                } else if (c == QLatin1String("done") && a == QLatin1String("1")) {
                    doneNs = clock.nsecsElapsed();
                }
                b->received.append({c, a});
            });
            b->player->Movie(temp.path() + "/burst.swf");
            if (!waitFor([&] { return doneNs >= 0; })) {
                std::printf("the burst movie never finished\n");
                return 1;
            }
            const double ms = double(doneNs - startNs) / 1e6;
            const qsizetype big = std::count_if(b->received.begin(), b->received.end(),
                                                [](const auto& r) { return r.first == "big"; });
            std::printf("fscommand throughput: %lld x 50 KB in %.0f ms = %.0f commands/s, %.1f MB/s\n",
                        static_cast<long long>(big), ms, big * 1000.0 / std::max(ms, 1.0),
                        big * kBigArgumentSize / 1048576.0 * 1000.0 / std::max(ms, 1.0));
            perSecond.push_back(big * 1000.0 / std::max(ms, 1.0));
        }
        std::sort(perSecond.begin(), perSecond.end());
        std::printf("value player_burst_per_s %.2f commands/s\n", perSecond[perSecond.size() / 2]);
        printMemory("after the burst, 1 player");
    }

    {
        Bench b;
        b.player->Movie(temp.path() + "/talk.swf");
        waitFor([&] { return b.has("ready"); });
        const int trips = 50;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < trips; ++i) {
            const QString value = QString::number(i);
            b.received.clear();
            b.player->SetVariable("reply", value);
            waitFor([&] {
                return std::any_of(b.received.begin(), b.received.end(), [&](const auto& r) {
                    return r.first == "watch:reply" && r.second == value;
                });
            });
        }
        const double tripMs = double(clock.elapsed()) / trips;
        std::printf(
            "SetVariable -> movie -> fscommand round trip     %7.1f ms (mean of %d, movie at 60 fps)\n",
            tripMs, trips);
        std::printf("value roundtrip_ms %.2f ms\n", tripMs);
        std::printf("value movie_frame_ms %.2f ms\n", 1000.0 / 60.0);
        clock.restart();
        for (int i = 0; i < trips; ++i) {
            b.player->GetVariable("counter");
        }
        const double getMs = double(clock.elapsed()) / trips;
        std::printf("GetVariable                                      %7.1f ms (mean of %d)\n", getMs, trips);
        std::printf("value getvariable_ms %.2f ms\n", getMs);
        Bench second;
        second.player->Movie(temp.path() + "/quiet.swf");
        waitFor([&] { return second.has("ready"); });
        printMemory("two players playing");
    }

    {
        // The movie times its own flush() calls: each returns once the object is on the medium, so this
        // is also the time until it is on disk. The reference writes the same file the same way, directly.
        const QString data = temp.path() + "/data";
        save(flushingMovie(), temp.path() + "/flush.swf");
        SharedObjectsDuty::setBook(data, temp.path() + "/flush.swf");
        Bench b;
        const std::optional<QString> flushed = b.playUntil(temp.path() + "/flush.swf", "flushed");
        if (!flushed) {
            std::printf("the flushing movie never finished\n");
            return 1;
        }
        const QString& answer = *flushed;
        const double flushMs = answer.section(' ', 0, 0).toDouble() / kFlushes;
        QFile written(sharedobjects::bookFolder(data, temp.path() + "/flush.swf") + "/flush.swf/bench.sol");
        const QByteArray sol = written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
        const sharedobjects::Store store(temp.path() + "/direct");
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < kFlushes; ++i) {
            store.write("bench", sol);
        }
        const double directMs = double(clock.nsecsElapsed()) / 1e6 / kFlushes;
        std::printf("flush() of a %lld-byte shared object, in the movie %7.2f ms (%s of the flushes true)\n",
                    static_cast<long long>(sol.size()), flushMs, qPrintable(answer.section(' ', 1)));
        std::printf("the same file written durably by the host alone  %7.2f ms\n", directMs);
        std::printf("value flush_ms %.2f ms\n", flushMs);
        std::printf("value flush_direct_ms %.2f ms\n", directMs);
    }

    {
        // The page hands a POST's body to the host over the web channel and then asks the host's scheme
        // for the answer (the web engine gives the scheme no body); the reference is the host's own POST of
        // the same form to the same server.
        EchoServer server;
        save(postingMovie(server.url().toStdString()), temp.path() + "/post.swf");
        Bench b;
        const std::optional<QString> posted = b.playUntil(temp.path() + "/post.swf", "posted");
        if (!posted) {
            std::printf("the posting movie never finished\n");
            return 1;
        }
        const QString& answer = *posted;
        const double postMs = answer.section(' ', 0, 0).toDouble() / kPosts;
        QNetworkAccessManager manager;
        QNetworkRequest request{QUrl(server.url())};
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        const QByteArray body = "data=" + QByteArray(kPostBytes, 'x');
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < kPosts; ++i) {
            QNetworkReply* reply = manager.post(request, body);
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
            reply->deleteLater();
        }
        const double directMs = double(clock.nsecsElapsed()) / 1e6 / kPosts;
        std::printf("100 KB POST round trip, in the movie            %7.2f ms (the server got %s bytes)\n",
                    postMs, qPrintable(answer.section(' ', 1)));
        std::printf("the same POST made by the host alone            %7.2f ms\n", directMs);
        std::printf("value post_ms %.2f ms\n", postMs);
        std::printf("value post_direct_ms %.2f ms\n", directMs);
    }

    if (!qEnvironmentVariableIsEmpty("QORV_CUPS_SPOOL")) {
        // A print action in an 800 x 600 player: the time to the print dialog (the page's picture taken),
        // and from the reader's Print to the job in the queue; the reference is the host printing a picture
        // of the same size on the same queue.
        save(printingMovie(), temp.path() + "/print.swf");
        Bench b;
        QElapsedTimer clock;
        double dialogMs = -1;
        double printMs = -1;
        qsizetype before = spooledJobs().size();
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog && dialogMs < 0) {
                dialogMs = double(clock.nsecsElapsed()) / 1e6;
                clock.restart();
                dialog->accept();
            }
        });
        answer.start(1);
        // The movie sends "printing" in the frame of its print action, once the action has been handed over.
        b.player->setFSCommandHandler([&](const QString& command, const QString& args) {
            if (command == QLatin1String("printing")) {
                clock.start();
            }
            b.received.append({command, args});
        });
        if (!b.playUntil(temp.path() + "/print.swf", QStringLiteral("printing")) || !jobArrived(before)) {
            std::printf("the printing movie's job never arrived\n");
            return 1;
        }
        printMs = double(clock.nsecsElapsed()) / 1e6;
        answer.stop();
        const QString printed = b.debug.lines.filter(QStringLiteral("[RufflePlayer] printed")).value(0);
        const QStringList size = printed.section('(', -1).section(' ', 0, 2).split(QStringLiteral(" x "));
        const int dpi = printed.section(", ", -1).section(' ', 0, 0).toInt();

        QImage picture(size.value(0).toInt(), size.value(1).toInt(), QImage::Format_RGB32);
        picture.fill(Qt::white);
        before = spooledJobs().size();
        clock.restart();
        {
            QPrinter printer(QPrinter::HighResolution);
            printer.setPageSize(QPageSize(QPageSize::A4));
            QPainter painter(&printer);
            const QRect area = painter.viewport();
            painter.drawImage(QRectF(QPointF(area.topLeft()),
                                     QSizeF(picture.size()).scaled(QSizeF(area.size()), Qt::KeepAspectRatio)),
                              picture);
        }
        if (!jobArrived(before)) {
            std::printf("the host's own job never arrived\n");
            return 1;
        }
        const double directMs = double(clock.nsecsElapsed()) / 1e6;
        std::printf("print action to the print dialog (picture taken) %7.0f ms\n", dialogMs);
        std::printf("Print to the job in the queue                   %7.0f ms (%s, %d dpi)\n", printMs,
                    qPrintable(size.join(QStringLiteral(" x "))), dpi);
        std::printf("the same picture printed by the host alone      %7.0f ms\n", directMs);
        std::printf("value print_dialog_ms %.0f ms\n", dialogMs);
        std::printf("value print_job_ms %.0f ms\n", printMs);
        std::printf("value print_direct_ms %.0f ms\n", directMs);
        std::printf("value print_dpi %d dpi\n", dpi);
    }
    return 0;
}
