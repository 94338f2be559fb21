// SPDX-License-Identifier: GPL-3.0-or-later
// A book's links and its reads of the web through the real viewer, against a web server of the test's own
// on 127.0.0.1 that sends no cross-origin headers: links reach the browser and mail stand-ins with their
// exact addresses and the player page stays; the book's own files open in their program; scripts, files
// outside the book and other schemes open and run nothing; a flood of links is bounded; GET and POST
// reads, XML, an online movie loaded into a clip (whose print action prints), redirects and failures
// reach the movie as Flash reported them; the offline switch refuses the web and keeps the book.
#include "Desktop.h"
#include "PlayerFixtures.h"
#include "core/CodePage.h"
#include "tools/swf/Abc.h"
#include "tools/swf/SwfWriter.h"
#include "unit/fakes/EventLoopWait.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace desktop;

namespace {

// "안녕하세요" and "한글", percent-encoded as UTF-8.
const QByteArray kHello = "%EC%95%88%EB%85%95%ED%95%98%EC%84%B8%EC%9A%94";
const QByteArray kHangul = "%ED%95%9C%EA%B8%80";

// A small HTTP/1.0 server: every request is kept, and the path decides the answer. It never sends any
// Access-Control header, as the books' servers did not.
class WebServer {
public:
    struct Request {
        QByteArray method;
        QByteArray target; // path and query
        QByteArray contentType;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers{}; // as they came, the names in lower case
    };

    // Listens on ports ports of 127.0.0.1 (a browser or Qt's network access lets only a few requests at
    // once go to one host and port); url() names the first.
    explicit WebServer(int ports = 1) {
        for (int i = 0; i < ports; ++i) {
            auto* server = servers_.emplace_back(std::make_unique<QTcpServer>()).get();
            EXPECT_TRUE(server->listen(QHostAddress::LocalHost));
            QObject::connect(server, &QTcpServer::newConnection, [this, server] {
                while (QTcpSocket* socket = server->nextPendingConnection()) {
                    QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                     [this, socket] { read(socket); });
                    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                }
            });
        }
    }

    QString url(const QString& path, int port = 0) const {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(servers_.at(port)->serverPort()).arg(path);
    }
    std::string stdUrl(const char* path) const { return url(QString::fromUtf8(path)).toStdString(); }

    // Answered by the path with the bytes, as the content type given.
    void serve(const QByteArray& path, const QByteArray& type, const QByteArray& body) {
        files_.push_back({path, type, body});
    }

    std::vector<Request> requests;
    int mostAtOnce = 0;

private:
    struct File {
        QByteArray path, type, body;
    };

    void read(QTcpSocket* socket) {
        QByteArray& buffer = buffers_[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            return;
        }
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        Request request{first.value(0), first.value(1), {}, {}};
        qsizetype length = 0;
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (colon > 0) {
                request.headers.append({name, value});
            }
            if (name == "content-length") {
                length = value.toLongLong();
            } else if (name == "content-type") {
                request.contentType = value;
            }
        }
        if (buffer.size() < end + 4 + length) {
            return; // the rest of the body comes later
        }
        request.body = buffer.mid(end + 4, length);
        buffers_.remove(socket);
        requests.push_back(request);
        answer(socket, request);
    }

    void answer(QTcpSocket* socket, const Request& request) {
        const QByteArray path = request.target.left(
            request.target.indexOf('?') < 0 ? request.target.size() : request.target.indexOf('?'));
        const auto send = [socket](const QByteArray& status, const QByteArray& headers,
                                   const QByteArray& body) {
            socket->write("HTTP/1.0 " + status + "\r\n" + headers + "Content-Length: " +
                          QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
            socket->disconnectFromHost();
        };
        if (path == "/hang") {
            return; // never answers, and keeps the connection
        }
        if (path == "/slow") {
            // Answered 30 ms later; the most requests it held at once is kept.
            mostAtOnce = std::max(mostAtOnce, ++held_);
            QTimer::singleShot(30, socket, [this, send] {
                --held_;
                send("200 OK", "Content-Type: text/plain\r\n", "slow=yes&");
            });
            return;
        }
        if (path == "/redirect") {
            send("302 Found", "Location: /vars.txt\r\n", {});
            return;
        }
        if (path == "/echo") {
            const QByteArray query = request.target.mid(path.size() + 1);
            send("200 OK", "Content-Type: text/plain\r\n",
                 "method=" + request.method + "&query=" + QUrl::toPercentEncoding(query) +
                     "&body=" + QUrl::toPercentEncoding(request.body) +
                     "&type=" + QUrl::toPercentEncoding(request.contentType) + "&");
            return;
        }
        for (const File& file : files_) {
            if (file.path == path) {
                send("200 OK", "Content-Type: " + file.type + "\r\n", file.body);
                return;
            }
        }
        send("404 Not Found", "Content-Type: text/plain\r\n", "no such page");
    }

    std::vector<std::unique_ptr<QTcpServer>> servers_;
    int held_ = 0;
    QHash<QTcpSocket*, QByteArray> buffers_;
    std::vector<File> files_;
};

// getURL(url, target) with both texts pushed.
void getUrl(swf::Actions& a, const std::string& url, const std::string& target,
            swf::SendVars vars = swf::SendVars::None) {
    a.push({url, target}).getUrl2(vars);
}

// A root variable read from a file of the book, reported by the watch on a later frame: the movie still
// plays after what came before.
void readAlive(swf::Actions& a) {
    a.push({"alive.txt", "_level0"}).getUrl2(swf::SendVars::None, false, true);
}

// name = new <type>(); name.onLoad = function (ok) { fscommand(name, ok + "|" + <what>); };
void withOnLoad(swf::Actions& a, const std::string& type, const std::string& name,
                const swf::Actions::Emit& what) {
    a.push({name, 0, type}).newObject().setVariable();
    if (type == "XML") {
        a.push(name).getVariable().push({"ignoreWhite", true}).setMember();
    }
    swf::Actions body;
    body.fscommand(name, [&](swf::Actions& x) {
        x.push("ok").getVariable().toString().push("|").add2();
        what(x);
        x.add2();
    });
    a.push(name).getVariable().push("onLoad").defineFunction("", {"ok"}, body).setMember();
}

// withOnLoad, then name.load(url).
void loadWith(swf::Actions& a, const std::string& type, const std::string& name, const std::string& url,
              const swf::Actions::Emit& what) {
    withOnLoad(a, type, name, what);
    a.push({url, 1}).push(name).getVariable().push("load").callMethod().pop();
}

// this.<member>
swf::Actions::Emit thisMember(const std::string& member) {
    return [member](swf::Actions& x) { x.push("this").getVariable().push(member).getMember(); };
}

StepBook watching(std::vector<std::string> watched) {
    StepBook book;
    book.watched = std::move(watched);
    book.watched.push_back("alive");
    book.watched.push_back("pwned");
    return book;
}

void writeBookFiles(Shelf& shelf, const StepBook& book) {
    shelf.writeBook(stepMovie(book), "&title=Online Book&\r\n&width=400&\r\n&height=300&\r\n");
    Shelf::writeFile(shelf.app() + "/alive.txt", "alive=yes&");
    Shelf::writeFile(shelf.app() + "/docs/Guide.pdf", "%PDF-1.4\n%%EOF\n");
}

// The lines of the viewer's output that start with prefix.
QStringList linesStarting(Shelf& shelf, const QString& prefix) {
    QStringList found;
    for (const QString& line : shelf.lines()) {
        if (line.startsWith(prefix)) {
            found << line;
        }
    }
    return found;
}

// An ActionScript 3 movie: navigateToURL(new URLRequest(link), "_blank"), then a URLLoader for each
// address, each of which sends fscommand("as3", "loaded|" + its data) or ("as3", "error|" + the event's
// type).
std::vector<std::uint8_t> as3Movie(const std::string& link, const std::vector<std::string>& reads) {
    namespace abc = swf::abc;
    abc::Abc a;
    const auto pub = [&a](const char* name) { return a.qname("", name); };
    const auto report = [&](const char* what, bool data) {
        abc::Code f;
        f.getLocal(0).pushScope();
        f.findPropStrict(a.qname("flash.system", "fscommand")).pushString(a.string("as3"));
        f.pushString(a.string(what)).getLocal(1);
        if (data) {
            f.getProperty(pub("target")).getProperty(pub("data"));
        } else {
            f.getProperty(pub("type"));
        }
        f.add().callPropVoid(a.qname("flash.system", "fscommand"), 2).returnVoid();
        return a.method(1, f, 8, 2, 1);
    };
    const std::uint32_t loaded = report("loaded|", true);
    const std::uint32_t failed = report("error|", false);
    abc::Code init;
    init.getLocal(0).pushScope();
    const std::uint32_t request = a.qname("flash.net", "URLRequest");
    init.findPropStrict(a.qname("flash.net", "navigateToURL"));
    init.findPropStrict(request).pushString(a.string(link)).constructProp(request, 1);
    init.pushString(a.string("_blank")).callPropVoid(a.qname("flash.net", "navigateToURL"), 2);
    for (const std::string& url : reads) {
        const std::uint32_t loader = a.qname("flash.net", "URLLoader");
        init.findPropStrict(loader).constructProp(loader, 0).setLocal(1);
        init.getLocal(1).pushString(a.string("complete")).newFunction(loaded);
        init.callPropVoid(pub("addEventListener"), 2);
        init.getLocal(1).pushString(a.string("ioError")).newFunction(failed);
        init.callPropVoid(pub("addEventListener"), 2);
        init.getLocal(1).findPropStrict(request).pushString(a.string(url)).constructProp(request, 1);
        init.callPropVoid(pub("load"), 1);
    }
    init.returnVoid();
    a.script(a.method(0, init, 8, 2, 1));
    return playerfixtures::actionScript3Movie(a);
}

} // namespace

// Links with every kind of target reach the reader's programs with their exact addresses (the Korean
// query as UTF-8, the variables of a GET link in the query), none of them is fetched by the player, and
// the player page stays: the movie reads its next file and reports it afterwards.
TEST(OnlineE2E, LinksOpenInTheReadersProgramsAndThePageStays) {
    WebServer web;
    Shelf shelf;
    StepBook book = watching({});
    swf::Actions& a = book.firstFrame;
    getUrl(a, web.stdUrl("/site.html?q=한글"), "_blank");
    getUrl(a, web.stdUrl("/self.html"), "");
    getUrl(a, "mailto:editor@example.com?subject=질문", "_self");
    getUrl(a, "docs/guide.pdf", "_top");
    a.push({"who", "독자"}).setVariable();
    getUrl(a, web.stdUrl("/form.html"), "answers", swf::SendVars::Get);
    readAlive(a);
    book.steps = {{{"linked", ""}}};
    writeBookFiles(shelf, book);

    ASSERT_TRUE(shelf.start(mainLine("linked", ""), {}, {})) << shelf.log().toStdString();
    ASSERT_TRUE(shelf.waitLine(mainLine("watch:alive", "yes"))) << shelf.log().toStdString();
    ASSERT_TRUE(testwait::waitFor([&] { return shelf.started().size() >= 5; }, kStepMs))
        << shelf.started().join('\n').toStdString() << shelf.log().toStdString();
    // The stand-ins write as they run, so in any order.
    QStringList started = shelf.started();
    started.sort();
    QStringList expected = {"xdg-open " + web.url("/site.html?q=" + QString::fromLatin1(kHangul)),
                            "xdg-open " + web.url("/self.html"),
                            "xdg-open mailto:editor@example.com?subject=%EC%A7%88%EB%AC%B8",
                            "xdg-open " + shelf.app() + "/docs/Guide.pdf"};
    const QString form = started.filter("/form.html?").value(0);
    // A link with variables sends the movie's variables in the query, as Flash did.
    EXPECT_TRUE(form.startsWith("xdg-open " + web.url("/form.html?")) &&
                form.contains("who=%EB%8F%85%EC%9E%90"))
        << started.join('\n').toStdString();
    expected << form;
    expected.sort();
    EXPECT_EQ(started, expected) << started.join('\n').toStdString();
    EXPECT_TRUE(web.requests.empty()) << "the player fetched a link itself";
    EXPECT_EQ(linesStarting(shelf, "[RufflePlayer] link opened: ").size(), 5) << shelf.log().toStdString();
}

// Addresses a link must never open or run: nothing starts, no script runs in the player page (each would
// set a variable the movie watches), one debug line says why for each, and the movie plays on.
TEST(OnlineE2E, RefusedLinksOpenNothingAndRunNothing) {
    Shelf shelf;
    StepBook book = watching({});
    const std::string script = "javascript:qorv.post([[\"set\",\"_level0.pwned\",\"yes\"]])";
    const struct {
        std::string url;
        std::string target;
        QString reason;
    } cases[] = {
        {script, "_self", "a script"},
        {script, "_blank", "a script"},
        {script, "", "a script"},
        {"JavaScript:qorv.post([[\"set\",\"_level0.pwned\",\"yes\"]])", "_top", "a script"},
        {"file:///etc/hostname", "_blank", "a file outside the book"},
        {"../outside.pdf", "_blank", "a file outside the book"},
        {"docs/none.pdf", "", "the book has no such file"},
        {"data:text/html,<script>alert(1)</script>", "_blank", "the scheme data: is not opened"},
        {"about:blank", "_self", "the scheme about: is not opened"},
    };
    for (const auto& c : cases) {
        getUrl(book.firstFrame, c.url, c.target);
    }
    readAlive(book.firstFrame);
    book.steps = {{{"linked", ""}}};
    writeBookFiles(shelf, book);
    Shelf::writeFile(shelf.root() + "/outside.pdf", "%PDF-1.4\n");

    ASSERT_TRUE(shelf.start(mainLine("linked", ""))) << shelf.log().toStdString();
    ASSERT_TRUE(shelf.waitLine(mainLine("watch:alive", "yes"))) << shelf.log().toStdString();
    ASSERT_TRUE(testwait::waitFor(
        [&] {
            return linesStarting(shelf, "[RufflePlayer] link refused").size() >= qsizetype(std::size(cases));
        },
        kStepMs))
        << shelf.log().toStdString();
    const QStringList refused = linesStarting(shelf, "[RufflePlayer] link refused");
    EXPECT_EQ(refused.size(), qsizetype(std::size(cases))) << refused.join('\n').toStdString();
    for (const auto& c : cases) {
        const bool said = std::any_of(refused.begin(), refused.end(), [&](const QString& line) {
            return line.startsWith("[RufflePlayer] link refused (" + c.reason + "): ");
        });
        EXPECT_TRUE(said) << c.url << " " << c.target;
    }
    testwait::wait(500); // a script that ran would have set the variable by the next frame
    EXPECT_FALSE(shelf.log().contains("watch:pwned")) << "a link ran a script in the player page";
    EXPECT_TRUE(shelf.started().isEmpty()) << shelf.started().join('\n').toStdString();
}

// A movie that follows links in a loop opens a handful, then one every few seconds: the rest are dropped
// with one line, and the movie goes on.
TEST(OnlineE2E, AFloodOfLinksIsBounded) {
    WebServer web;
    Shelf shelf;
    StepBook book = watching({});
    for (int i = 0; i < 50; ++i) {
        getUrl(book.firstFrame, web.stdUrl("/flood.html?n=") + std::to_string(i), "_blank");
    }
    readAlive(book.firstFrame);
    book.steps = {{{"linked", ""}}};
    writeBookFiles(shelf, book);

    ASSERT_TRUE(shelf.start(mainLine("linked", ""))) << shelf.log().toStdString();
    ASSERT_TRUE(shelf.waitLine(mainLine("watch:alive", "yes"))) << shelf.log().toStdString();
    ASSERT_TRUE(testwait::waitFor([&] { return shelf.started().size() >= 5; }, kStepMs));
    testwait::wait(1000);
    EXPECT_EQ(shelf.started().size(), 5) << shelf.started().join('\n').toStdString();
    EXPECT_EQ(linesStarting(shelf, "Program start refused").size(), 1) << shelf.log().toStdString();
}

// The movie reads the web as the books' player let local movies read it: no cross-origin check, the
// request as Flash sent it, the answer byte for byte; failures reach it as failed loads.
TEST(OnlineE2E, ReadsOfTheWebReachTheMovie) {
    WebServer web;
    web.serve("/vars.txt", "text/plain",
              "greeting=" + kHello + "&raw=" + QByteArray("한글 그대로") + "&count=3&");
    web.serve(
        "/data.xml", "text/xml",
        QByteArray(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<book title=\"온라인 책\"><page n=\"1\"/></book>"));
    swf::SwfWriter online(swf::Stage{100, 100, 30.0, 8});
    swf::Actions arrived;
    arrived.fscommand("online", [](swf::Actions& x) { x.push("_url").getVariable(); });
    arrived.stop();
    online.doAction(arrived);
    online.showFrame();
    const std::vector<std::uint8_t> onlineMovie = online.finish();
    web.serve("/online.swf", "application/x-shockwave-flash",
              QByteArray(reinterpret_cast<const char*>(onlineMovie.data()), qsizetype(onlineMovie.size())));

    Shelf shelf;
    StepBook book = watching({"greeting", "raw", "count", "method", "query", "body", "type"});
    swf::Actions& a = book.firstFrame;
    a.push({web.stdUrl("/vars.txt"), "_level0"}).getUrl2(swf::SendVars::None, false, true);
    loadWith(a, "LoadVars", "viaRedirect", web.stdUrl("/redirect"), thisMember("greeting"));
    loadWith(a, "XML", "xml", web.stdUrl("/data.xml"), [](swf::Actions& x) {
        x.push("this").getVariable().push("firstChild").getMember().push("attributes").getMember();
        x.push("title").getMember();
    });
    loadWith(a, "LoadVars", "missing", web.stdUrl("/missing.txt"), thisMember("greeting"));
    loadWith(a, "LoadVars", "silent", web.stdUrl("/hang"), thisMember("greeting"));
    // The host's own paths answer the page alone: a movie's read of one is a read of a missing file (it
    // raised the print dialog once).
    loadWith(a, "LoadVars", "hostPath", "/.qorv-print?op=start", thisMember("greeting"));
    // An online movie into a clip: loadMovie(url, "holder").
    a.push({1, "holder", 2, "_root"}).getVariable().push("createEmptyMovieClip").callMethod().pop();
    a.push({web.stdUrl("/online.swf"), "holder"}).getUrl2(swf::SendVars::None, true, false);
    // loadVariablesNum(url, 0, "POST"): the root's variables go as the form's body.
    a.push({"name", "한글 이름"}).setVariable();
    a.push({web.stdUrl("/echo?from=level0"), "_level0"}).getUrl2(swf::SendVars::Post, false, true);
    // send = new LoadVars(); send.q = "질문"; back = ...; send.sendAndLoad(url, back, "GET")
    a.push({"send", 0, "LoadVars"}).newObject().setVariable();
    a.push("send").getVariable().push({"q", "질문"}).setMember();
    withOnLoad(a, "LoadVars", "back", [](swf::Actions& x) {
        thisMember("method")(x);
        x.add2().push("|").add2();
        thisMember("query")(x);
    });
    a.push("GET").push("back").getVariable().push({web.stdUrl("/echo"), 3});
    a.push("send").getVariable().push("sendAndLoad").callMethod().pop();
    book.steps = {{{"reading", ""}}};
    writeBookFiles(shelf, book);

    qputenv("QORV_NET_TIMEOUT", "3");
    const bool started = shelf.start(mainLine("reading", ""));
    qunsetenv("QORV_NET_TIMEOUT");
    ASSERT_TRUE(started) << shelf.log().toStdString();
    const struct {
        QString line;
        int ms;
    } expected[] = {
        {mainLine("watch:greeting", "안녕하세요"), kStepMs},
        {mainLine("watch:raw", "한글 그대로"), kStepMs},
        {mainLine("watch:count", "3"), kStepMs},
        {mainLine("viaRedirect", "true|안녕하세요"), kStepMs},
        {mainLine("xml", "true|온라인 책"), kStepMs},
        {mainLine("online", web.url("/online.swf")), kStepMs},
        {mainLine("watch:method", "POST"), kStepMs},
        {mainLine("watch:query", "from=level0"), kStepMs},
        {mainLine("watch:type", "application/x-www-form-urlencoded"), kStepMs},
        {mainLine("back", "true|GET|q=%EC%A7%88%EB%AC%B8"), kStepMs},
        {mainLine("missing", "false|undefined"), kStepMs},
        {mainLine("hostPath", "false|undefined"), kStepMs},
        {"[RufflePlayer] network read failed (HTTP 404): " + web.url("/missing.txt"), kStepMs},
        {mainLine("silent", "false|undefined"), 15000},
        {"[RufflePlayer] network read failed (no answer for 3 s): " + web.url("/hang"), kStepMs},
    };
    for (const auto& e : expected) {
        EXPECT_TRUE(shelf.waitLine(e.line, e.ms)) << e.line.toStdString();
    }
    EXPECT_FALSE(shelf.log().contains("print job")) << "the movie's read reached the print dialog";
    const QString body = shelf.waitLineStartingWith(mainLine("watch:body", ""));
    EXPECT_TRUE(body.contains("name=%ED%95%9C%EA%B8%80")) << body.toStdString();
    if (HasFailure()) {
        std::fprintf(stderr, "%s\n", shelf.log().toLocal8Bit().constData());
    }
}

// A movie from the web that prints (printNum(0, "bmovie") in an online movie loaded into a clip) opens the
// print dialog as the book's own movies do, and the book plays on instead of being unloaded.
TEST(OnlineE2E, AnOnlineMoviesPrintActionPrintsInsteadOfUnloadingIt) {
    if (qEnvironmentVariable("QORV_TEST_PRINTER").isEmpty()) {
        GTEST_SKIP() << "no test printer (test-env.sh starts one with cupsd)";
    }
    WebServer web;
    swf::Actions print;
    print.push({"print:#bmovie", "_level0"}).getUrl2();
    const std::vector<std::uint8_t> printing = playerfixtures::printingMovie(print);
    web.serve("/printing.swf", "application/x-shockwave-flash",
              QByteArray(reinterpret_cast<const char*>(printing.data()), qsizetype(printing.size())));
    Shelf shelf;
    StepBook book;
    swf::Actions& a = book.firstFrame;
    a.push({1, "holder", 2, "_root"}).getVariable().push("createEmptyMovieClip").callMethod().pop();
    a.push({web.stdUrl("/printing.swf"), "holder"}).getUrl2(swf::SendVars::None, true, false);
    book.steps = {{{"reading", ""}}};
    writeBookFiles(shelf, book);

    ASSERT_TRUE(shelf.start(mainLine("reading", ""))) << shelf.log().toStdString();
    ASSERT_TRUE(shelf.waitLine(mainLine("printing", ""))) << shelf.log().toStdString();
    const QString dialog = shelf.window("Print");
    ASSERT_FALSE(dialog.isEmpty()) << shelf.log().toStdString();
    ASSERT_TRUE(Shelf::dismiss(dialog));
    EXPECT_TRUE(shelf.waitLine(mainLine("after", "yes"))) << shelf.log().toStdString();
    EXPECT_TRUE(shelf.waitLine("[RufflePlayer] nothing printed (cancelled)")) << shelf.log().toStdString();
}

// Offline, the book's links to the web and to mail and its reads of the web are refused with a line each
// and reach no server; its own files still open, and the failed read reaches the movie as a failure.
TEST(OnlineE2E, OfflineRefusesTheWebAndKeepsTheBook) {
    WebServer web;
    web.serve("/vars.txt", "text/plain", "greeting=" + kHello + "&");
    Shelf shelf;
    StepBook book = watching({"greeting"});
    swf::Actions& a = book.firstFrame;
    getUrl(a, web.stdUrl("/site.html"), "_blank");
    getUrl(a, "mailto:editor@example.com", "");
    getUrl(a, "docs/guide.pdf", "_blank");
    loadWith(a, "LoadVars", "lv", web.stdUrl("/vars.txt"), thisMember("greeting"));
    readAlive(a);
    book.steps = {{{"offline", ""}}};
    writeBookFiles(shelf, book);

    ASSERT_TRUE(shelf.start(mainLine("offline", ""), {"--offline"})) << shelf.log().toStdString();
    ASSERT_TRUE(shelf.waitLine(mainLine("lv", "false|undefined"))) << shelf.log().toStdString();
    ASSERT_TRUE(shelf.waitLine(mainLine("watch:alive", "yes")));
    const QStringList lines = shelf.lines();
    EXPECT_TRUE(
        lines.contains("[RufflePlayer] link refused (the viewer is offline): " + web.url("/site.html")));
    EXPECT_TRUE(
        lines.contains("[RufflePlayer] link refused (the viewer is offline): mailto:editor@example.com"));
    EXPECT_TRUE(lines.contains("[RufflePlayer] network read refused (the viewer is offline): " +
                               web.url("/vars.txt")))
        << shelf.log().toStdString();
    ASSERT_TRUE(testwait::waitFor([&] { return !shelf.started().isEmpty(); }, kStepMs));
    EXPECT_EQ(shelf.started(), QStringList("xdg-open " + shelf.app() + "/docs/Guide.pdf"));
    EXPECT_TRUE(web.requests.empty());
}

// A pop-up's movie follows the same rules: its link opens in the browser, its read of the web arrives.
TEST(OnlineE2E, PopUpsLinkAndReadTheSameWay) {
    if (!windowManagerRuns()) {
        GTEST_SKIP() << "no window manager on the display";
    }
    WebServer web;
    web.serve("/vars.txt", "text/plain", "greeting=" + kHello + "&");
    Shelf shelf;
    StepBook main;
    main.steps = {{{"function", "PopUpForm@@@pop.swf@@@@@@50@@@Online Pop"}}};
    shelf.writeBook(stepMovie(main), "&title=Online Book&\r\n&width=400&\r\n&height=300&\r\n");
    StepBook pop;
    getUrl(pop.firstFrame, web.stdUrl("/from-popup.html"), "_blank");
    loadWith(pop.firstFrame, "LoadVars", "lv", web.stdUrl("/vars.txt"), thisMember("greeting"));
    pop.steps = {{{"popReady", ""}}};
    shelf.writeMovie("pop.swf", stepMovie(pop));

    ASSERT_TRUE(shelf.launch()) << shelf.log().toStdString();
    EXPECT_TRUE(shelf.waitLine(childLine("lv", "true|안녕하세요"), kStartMs)) << shelf.log().toStdString();
    EXPECT_TRUE(testwait::waitFor([&] { return !shelf.started().isEmpty(); }, kStepMs));
    EXPECT_EQ(shelf.started(), QStringList("xdg-open " + web.url("/from-popup.html")));
}

// The same through ActionScript 3: navigateToURL reaches the browser, URLLoader reads the page's text as
// it came, and a missing page is an IOErrorEvent.
TEST(OnlineE2E, ActionScript3LinksAndLoadersDoTheSame) {
    WebServer web;
    web.serve("/vars.txt", "text/plain", "greeting=" + kHello + "&raw=" + QByteArray("한글") + "&");
    Shelf shelf;
    shelf.writeBook(
        as3Movie(web.stdUrl("/as3.html?q=한글"), {web.stdUrl("/vars.txt"), web.stdUrl("/missing")}),
        "&title=Online Book&\r\n&width=400&\r\n&height=300&\r\n");

    ASSERT_TRUE(shelf.launch());
    EXPECT_TRUE(shelf.waitLine(
        mainLine("as3", "loaded|greeting=" + QString::fromLatin1(kHello) + "&raw=한글&"), kStartMs))
        << shelf.log().toStdString();
    EXPECT_TRUE(shelf.waitLine(mainLine("as3", "error|ioError"))) << shelf.log().toStdString();
    EXPECT_TRUE(testwait::waitFor([&] { return !shelf.started().isEmpty(); }, kStepMs));
    EXPECT_EQ(shelf.started(),
              QStringList("xdg-open " + web.url("/as3.html?q=" + QString::fromLatin1(kHangul))));
}

// With System.useCodepage, variables loaded from the web and from the book's own files (loadVariables)
// read in the reader's code page (949, its extension to KS X 1001 included), as Flash read them on a
// Korean system, whatever the server says its charset is. (Ruffle's LoadVars and XML read UTF-8 always.)
TEST(OnlineE2E, UseCodepageVariablesReadInTheReadersCodePage) {
    const QString text = QStringLiteral("안녕하세요 똠방각하");
    const auto narrow = [&text](const char* name) { return name + ("=" + codepage::toNarrow(text) + "&"); };
    WebServer web;
    web.serve("/plain.txt", "text/plain", narrow("online"));
    web.serve("/claims-utf8.txt", "text/plain; charset=utf-8", narrow("claims"));
    Shelf shelf;
    StepBook book = watching({"online", "claims", "local"});
    swf::Actions& a = book.firstFrame;
    a.push("System").getVariable().push({"useCodepage", true}).setMember();
    for (const std::string& url :
         {web.stdUrl("/plain.txt"), web.stdUrl("/claims-utf8.txt"), std::string("cp949.txt")}) {
        a.push({url, "_level0"}).getUrl2(swf::SendVars::None, false, true);
    }
    book.steps = {{{"codepage", ""}}};
    writeBookFiles(shelf, book);
    Shelf::writeFile(shelf.app() + "/cp949.txt", narrow("local"));

    ASSERT_TRUE(shelf.start(mainLine("codepage", ""))) << shelf.log().toStdString();
    for (const char* name : {"online", "claims", "local"}) {
        EXPECT_TRUE(shelf.waitLine(mainLine("watch:" + QString::fromLatin1(name), text)))
            << name << "\n"
            << shelf.log().toStdString();
    }
}

namespace {

// The most memory a process has held (VmHWM), in megabytes; -1 when it cannot be read.
double peakMemoryMb(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    return -1;
}

// The processes below pid (the web engine's), all generations.
QList<qint64> descendants(qint64 pid) {
    QList<qint64> found;
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pid));
    if (children.open(QIODevice::ReadOnly)) {
        for (const QByteArray& child : children.readAll().split(' ')) {
            if (!child.trimmed().isEmpty()) {
                found << child.trimmed().toLongLong();
                found << descendants(found.constLast());
            }
        }
    }
    return found;
}

// "the viewer's peak memory: N MB in its own process, M MB in its largest page process".
std::string peakMemory(qint64 pid) {
    double pages = 0;
    for (const qint64 child : descendants(pid)) {
        pages = std::max(pages, peakMemoryMb(child));
    }
    return QStringLiteral(
               "the viewer's peak memory: %1 MB in its own process, %2 MB in its largest page process")
        .arg(peakMemoryMb(pid), 0, 'f', 0)
        .arg(pages, 0, 'f', 0)
        .toStdString();
}

QByteArray bytesOf(const std::vector<std::uint8_t>& movie) {
    return QByteArray(reinterpret_cast<const char*>(movie.data()), qsizetype(movie.size()));
}

// A "CWS" movie whose header gives declaredLength and whose zlib data inflates to body.
QByteArray compressedMovie(const QByteArray& body, quint32 declaredLength) {
    QByteArray movie("CWS\x0a", 4);
    for (int shift = 0; shift < 32; shift += 8) {
        movie.append(static_cast<char>((declaredLength >> shift) & 0xff));
    }
    return movie + qCompress(body, 9).mid(4); // qCompress puts the length before the zlib data
}

} // namespace

// 200 reads started in one frame, over 8 servers, all reach the movie, while the servers together never
// hold more than the reads the viewer lets out at once (6). The viewer's peak memory is printed.
TEST(OnlineE2E, TwoHundredReadsAtOnceAllArrive) {
    constexpr int kPorts = 8;
    WebServer web(kPorts);
    Shelf shelf;
    StepBook book;
    swf::Actions& a = book.firstFrame;
    swf::Actions loaded;
    const swf::Label failed = loaded.newLabel();
    const swf::Label more = loaded.newLabel();
    loaded.push({"_root.done", "_root.done"}).getVariable().increment().setVariable();
    loaded.push("ok").getVariable().not_().if_(failed);
    loaded.push({"_root.got", "_root.got"}).getVariable().increment().setVariable();
    loaded.bind(failed);
    loaded.push("_root.done").getVariable().push(200).equals2().not_().if_(more);
    loaded.fscommand("reads", [](swf::Actions& x) { x.push("_root.got").getVariable(); });
    loaded.bind(more);
    a.push({"_root.done", 0}).setVariable().push({"_root.got", 0}).setVariable();
    a.push("onDone").defineFunction("", {"ok"}, loaded).setVariable();
    // The address of server i % 8: the variable "server<i % 8>".
    for (int port = 0; port < kPorts; ++port) {
        a.push({"server" + std::to_string(port), web.url("/slow?n=", port).toStdString()}).setVariable();
    }
    a.push({"i", 0}).setVariable();
    const swf::Label loop = a.newLabel();
    const swf::Label end = a.newLabel();
    a.bind(loop);
    a.push("i").getVariable().push(200).less2().not_().if_(end);
    a.push("lv").push({0, "LoadVars"}).newObject().setVariable();
    a.push("lv").getVariable().push("onLoad").push("onDone").getVariable().setMember();
    a.push("keep").push("i").getVariable().add2().push("lv").getVariable().setVariable();
    a.push("server").push("i").getVariable().push(kPorts).op(0x3F).add2().getVariable(); // 0x3F: modulo
    a.push("i").getVariable().add2();
    a.push(1).push("lv").getVariable().push("load").callMethod().pop();
    a.push({"i", "i"}).getVariable().increment().setVariable();
    a.jump(loop);
    a.bind(end);
    book.steps = {{{"reading", ""}}};
    writeBookFiles(shelf, book);

    ASSERT_TRUE(shelf.start(mainLine("reading", ""))) << shelf.log().toStdString();
    EXPECT_TRUE(shelf.waitLine(mainLine("reads", "200"), kStartMs)) << shelf.log().toStdString();
    EXPECT_EQ(web.requests.size(), 200U);
    EXPECT_GE(web.mostAtOnce, 2);
    EXPECT_LE(web.mostAtOnce, 6);
    EXPECT_FALSE(shelf.log().contains("network read refused")) << shelf.log().toStdString();
    std::printf("200 reads: at most %d at the servers at once; %s\n", web.mostAtOnce,
                peakMemory(shelf.pid()).c_str());
}

// Compressed movies from the web that would take the memory: one that inflates to the 256 MB its header
// gives is refused at once, with a debug line; one whose data inflates to 128 MB of zeros behind a header
// that gives the movie's own small length is cut at that length and plays. The book plays on; the viewer's
// peak memory is printed.
TEST(OnlineE2E, CompressedMovieBombsFromTheWebCostLittle) {
    WebServer web;
    swf::SwfWriter small(swf::Stage{100, 100, 30.0, 8});
    swf::Actions played;
    played.fscommand("liar", "played").stop();
    small.doAction(played);
    small.showFrame();
    const QByteArray plain = bytesOf(small.finish());
    const QByteArray body = plain.mid(8);
    web.serve("/bomb.swf", "application/x-shockwave-flash",
              compressedMovie(body + QByteArray(256 * 1024 * 1024, '\0'), 256U * 1024 * 1024));
    web.serve("/liar.swf", "application/x-shockwave-flash",
              compressedMovie(body + QByteArray(128 * 1024 * 1024, '\0'), quint32(plain.size())));

    Shelf shelf;
    StepBook book;
    swf::Actions& a = book.firstFrame;
    int depth = 0;
    for (const char* clip : {"bomb", "liar"}) {
        a.push({++depth, clip, 2, "_root"}).getVariable().push("createEmptyMovieClip").callMethod().pop();
        a.push({web.stdUrl((std::string("/") + clip + ".swf").c_str()), clip})
            .getUrl2(swf::SendVars::None, true, false);
    }
    book.steps = {{{"loading", ""}}, {{"stillHere", ""}}};
    writeBookFiles(shelf, book);

    ASSERT_TRUE(shelf.start(mainLine("loading", ""))) << shelf.log().toStdString();
    EXPECT_TRUE(shelf.waitLine("[RufflePlayer] network read refused (a movie too large: 255 MB uncompressed "
                               "(at most 64 MB are read)): " +
                               web.url("/bomb.swf")))
        << shelf.log().toStdString();
    EXPECT_TRUE(shelf.waitLine(mainLine("liar", "played"))) << shelf.log().toStdString();
    const QString window = shelf.window("Online Book");
    ASSERT_TRUE(testwait::waitFor([&] { return painted(window); }, kStepMs));
    Shelf::click(window);
    EXPECT_TRUE(shelf.waitLine(mainLine("stillHere", ""))) << shelf.log().toStdString();
    std::printf("compressed bombs: %s\n", peakMemory(shelf.pid()).c_str());
}

// An ActionScript 3 URLRequest's headers and content type reach the server byte for byte, blanks, a
// "; charset=" and Korean in the body included.
TEST(OnlineE2E, ActionScript3HeadersAndContentTypesArriveExact) {
    namespace abc = swf::abc;
    WebServer web;
    abc::Abc a;
    const auto pub = [&a](const char* name) { return a.qname("", name); };
    abc::Code done;
    done.getLocal(0).pushScope();
    done.findPropStrict(a.qname("flash.system", "fscommand")).pushString(a.string("posted"));
    done.getLocal(1).getProperty(pub("type"));
    done.callPropVoid(a.qname("flash.system", "fscommand"), 2).returnVoid();
    const std::uint32_t reported = a.method(1, done, 8, 2, 1);
    abc::Code init;
    init.getLocal(0).pushScope();
    const std::uint32_t request = a.qname("flash.net", "URLRequest");
    const std::uint32_t header = a.qname("flash.net", "URLRequestHeader");
    const std::uint32_t loader = a.qname("flash.net", "URLLoader");
    init.findPropStrict(request).pushString(a.string(web.stdUrl("/echo?as3=1"))).constructProp(request, 1);
    init.setLocal(1);
    init.getLocal(1).pushString(a.string("POST")).setProperty(pub("method"));
    init.getLocal(1).pushString(a.string("text/xml; charset=utf-8")).setProperty(pub("contentType"));
    init.getLocal(1).pushString(a.string("<q>한글 질문</q>")).setProperty(pub("data"));
    init.getLocal(1);
    init.findPropStrict(header).pushString(a.string("X-Book-Page"));
    init.pushString(a.string("3 of 10; chapter=\"spring\"")).constructProp(header, 2);
    init.op(0x56).u30(1); // newarray of the one header
    init.setProperty(pub("requestHeaders"));
    init.findPropStrict(loader).constructProp(loader, 0).setLocal(2);
    init.getLocal(2).pushString(a.string("complete")).newFunction(reported);
    init.callPropVoid(pub("addEventListener"), 2);
    init.getLocal(2).pushString(a.string("ioError")).newFunction(reported);
    init.callPropVoid(pub("addEventListener"), 2);
    init.getLocal(2).getLocal(1).callPropVoid(pub("load"), 1);
    init.returnVoid();
    a.script(a.method(0, init, 8, 3, 1));

    Shelf shelf;
    shelf.writeBook(playerfixtures::actionScript3Movie(a),
                    "&title=Online Book&\r\n&width=400&\r\n&height=300&\r\n");
    ASSERT_TRUE(shelf.launch());
    ASSERT_TRUE(shelf.waitLine(mainLine("posted", "complete"), kStartMs)) << shelf.log().toStdString();
    ASSERT_EQ(web.requests.size(), 1U);
    const WebServer::Request& got = web.requests.front();
    EXPECT_EQ(got.method, "POST");
    EXPECT_EQ(got.contentType, "text/xml; charset=utf-8");
    EXPECT_EQ(got.body, QByteArray("<q>한글 질문</q>"));
    QByteArray page;
    for (const auto& [name, value] : got.headers) {
        if (name == "x-book-page") {
            page = value;
        }
    }
    EXPECT_EQ(page, QByteArray("3 of 10; chapter=\"spring\"")) << page.toStdString();
}
