// SPDX-License-Identifier: GPL-3.0-or-later
// The player's file boundary: which local file answers a movie's request. The input is the path of a
// request URL as the movie may write it (percent-encoding, backslashes, "..", case variants, NUL, long
// names); "@T" in it stands for the tree's root, "@B" for the book folder, "@A" for the allowed folder, so
// that short inputs reach the real tree. Every path the boundary answers with is opened the way the player
// opens it, and the file actually opened must lie inside the book folder or the allowed folder: no input
// may reach the secret files beside them, through a link, a look-up without case or anything else. The
// same input as a movie goes through the rewrite of print actions that every served movie gets.
//
// The tree, made once below TMPDIR:
//   book/            the book folder: Movie.swf, Sub/Deep.TXT, "Mixed Case/File.Jpg", a name with a
//                    backslash and one with "%", a 200-character name; links inside (in -> Sub,
//                    in_file -> Movie.swf) and out (out -> ../secret, out_file -> ../secret/s.txt,
//                    out_abs -> <root>/secret, up -> .., loop -> loop)
//   allowed/         a folder the host allows (rec.mp3); allowed/back -> ../book/Sub
//   secret/s.txt     never to be served; bookish/x.swf, BOOK/y.swf: names that begin like the book's
#include "core/NativePath.h"
#include "player/links/BookLinks.h"
#include "player/page/PlayerProtocol.h"
#include "player/page/ServedFiles.h"
#include "player/print/PrintActions.h"
#include "player/webreads/NetworkRequest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

struct Tree {
    QString root, book, allowed, secret;
    ServedFiles files;
};

void put(const QString& path, const QByteArray& bytes = "x") {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "fuzz_served_files: cannot write %s\n", qPrintable(path));
        std::abort();
    }
}

void link(const QString& target, const QString& name) {
    if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(name).constData()) != 0) {
        std::fprintf(stderr, "fuzz_served_files: cannot link %s\n", qPrintable(name));
        std::abort();
    }
}

Tree& tree() {
    static Tree* t = [] {
        auto* made = new Tree;
        const QByteArray base = qgetenv("TMPDIR").isEmpty() ? QByteArray("/tmp") : qgetenv("TMPDIR");
        QByteArray pattern = base + "/served-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::abort();
        }
        made->root = QFileInfo(QFile::decodeName(pattern)).canonicalFilePath();
        QDir r(made->root);
        for (const char* dir : {"book/Sub", "book/Mixed Case", "allowed", "secret", "bookish", "BOOK"}) {
            r.mkpath(QString::fromLatin1(dir));
        }
        made->book = r.filePath(QStringLiteral("book"));
        made->allowed = r.filePath(QStringLiteral("allowed"));
        made->secret = r.filePath(QStringLiteral("secret"));
        put(made->book + "/Movie.swf");
        put(made->book + "/Sub/Deep.TXT");
        put(made->book + "/Mixed Case/File.Jpg");
        put(made->book + "/back\\slash.txt");
        put(made->book + "/100%.txt");
        put(made->book + "/" + QString(200, QLatin1Char('L')));
        put(made->allowed + "/rec.mp3");
        put(made->secret + "/s.txt", "secret");
        put(made->root + "/bookish/x.swf");
        put(made->root + "/BOOK/y.swf");
        link(QStringLiteral("Sub"), made->book + "/in");
        link(QStringLiteral("Movie.swf"), made->book + "/in_file");
        link(QStringLiteral("../secret"), made->book + "/out");
        link(QStringLiteral("../secret/s.txt"), made->book + "/out_file");
        link(made->secret, made->book + "/out_abs");
        link(QStringLiteral(".."), made->book + "/up");
        link(QStringLiteral("loop"), made->book + "/loop");
        link(QStringLiteral("../book/Sub"), made->allowed + "/back");
        // The book folder is given the way the movie's own path spells it: another case, backslashes.
        made->files.setBookFolder(QString(made->root).replace(QLatin1Char('/'), QLatin1Char('\\')) +
                                  QStringLiteral("\\BOOK\\..\\book"));
        made->files.allowFolder(made->allowed + QLatin1Char('/'));
        return made;
    }();
    return *t;
}

bool under(const QString& path, const QString& root) {
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

// The file the descriptor really refers to.
QString openedFile(int handle) {
    char target[4096];
    const QByteArray fdLink = "/proc/self/fd/" + QByteArray::number(handle);
    const ssize_t n = ::readlink(fdLink.constData(), target, sizeof target - 1);
    return n > 0 ? QFile::decodeName(QByteArray(target, int(n))) : QString();
}

QString expand(QString text, const Tree& t) {
    text.replace(QLatin1String("@T"), t.root);
    text.replace(QLatin1String("@B"), t.book);
    text.replace(QLatin1String("@A"), t.allowed);
    return text;
}

void check(const QString& urlPath, Tree& t) {
    const ServedFiles::Result found = t.files.resolve(urlPath);
    if (found.status != ServedFiles::Status::Served) {
        return;
    }
    // As the player does: open the answer and read it.
    QFile file(found.file);
    if (!file.open(QIODevice::ReadOnly)) {
        return;
    }
    const QString opened = openedFile(file.handle());
    if (!under(opened, t.book) && !under(opened, t.allowed)) {
        std::fprintf(stderr, "fuzz_served_files: request %s opened %s outside the allowed folders\n",
                     qPrintable(urlPath), qPrintable(opened));
        std::abort();
    }
    static_cast<void>(file.read(16));
}

[[noreturn]] void fail(const char* what, const QString& text, const QString& target) {
    std::fprintf(stderr, "fuzz_served_files: %s: %s -> %s\n", what, qPrintable(text), qPrintable(target));
    std::abort();
}

// The same text as the address of a link: a file it opens lies in the book folder (not the allowed one),
// and what goes to the browser or the mail program is one address of that scheme, with no blank or
// control character that a handler could split at.
void checkLink(const QString& text, Tree& t) {
    for (const QUrl& url : {QUrl(text), QUrl::fromUserInput(text), QUrl(QStringLiteral("file://") + text)}) {
        for (const bool offline : {false, true}) {
            const booklinks::Link link = booklinks::classify(url, t.files, offline);
            switch (link.kind) {
            case booklinks::Kind::BookFile: {
                QFile file(link.target);
                if (file.open(QIODevice::ReadOnly) && !under(openedFile(file.handle()), t.book)) {
                    fail("a link opens a file outside the book", text, link.target);
                }
                break;
            }
            case booklinks::Kind::Web:
            case booklinks::Kind::Mail:
                if (offline || !(link.target.startsWith(QLatin1String("http://")) ||
                                 link.target.startsWith(QLatin1String("https://")) ||
                                 link.target.startsWith(QLatin1String("mailto:")))) {
                    fail("a link leaves as something else", text, link.target);
                }
                for (const QChar c : link.target) {
                    if (c.unicode() <= 0x20 || c.unicode() >= 0x7F) {
                        fail("a link's address holds a blank or control character", text, link.target);
                    }
                }
                break;
            case booklinks::Kind::Refused:
                static_cast<void>(booklinks::forLog(link.target));
                break;
            }
        }
    }
    // And as the page's question for a read of the web.
    QString problem;
    const auto request = netrequest::fromQuery(QUrlQuery(text), problem);
    if (request) {
        if (!netrequest::isNetworkScheme(request->url.scheme()) || request->url.host().isEmpty() ||
            (request->method != "GET" && request->method != "POST")) {
            fail("a read goes out that must not", text, request->url.toString());
        }
        for (const auto& [name, value] : request->headers) {
            if (name.contains('\n') || name.contains('\r') || value.contains('\n') || value.contains('\r')) {
                fail("a header could split the request", text, QString::fromLatin1(name));
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication* app = new QCoreApplication(*argc, *argv);
    static_cast<void>(app);
    static_cast<void>(tree());
    return 0;
}

// Every movie the player serves goes through the print-action rewrite: the input as a movie's body,
// uncompressed and compressed. A rewritten movie is uncompressed, as long as the body, and still answers
// with the same body where no print address stood; the commands it makes read back as print actions.
void checkPrintActions(const QByteArray& body) {
    const auto withHeader = [&](const char* signature, const QByteArray& rest) {
        QByteArray movie(signature);
        movie.append(char(8));
        const auto length = static_cast<quint32>(body.size() + 8);
        for (int shift = 0; shift < 32; shift += 8) {
            movie.append(static_cast<char>((length >> shift) & 0xff));
        }
        return movie + rest;
    };
    for (const bool compressed : {false, true}) {
        QByteArray movie = withHeader(compressed ? "CWS" : "FWS", compressed ? qCompress(body).mid(4) : body);
        if (!printactions::rewrite(movie)) {
            continue;
        }
        if (!movie.startsWith("FWS") || movie.size() != body.size() + 8) {
            std::fprintf(stderr, "fuzz_served_files: the print rewrite changed the movie's length\n");
            std::abort();
        }
        for (qsizetype at = movie.indexOf("FSCommand:"); at >= 0; at = movie.indexOf("FSCommand:", at + 1)) {
            const qsizetype end = movie.indexOf('\0', at);
            const QString command = QString::fromLatin1(movie.mid(at + 10, end < 0 ? -1 : end - at - 10));
            if (!body.contains("FSCommand:") && !printactions::fromCommand(command)) {
                std::fprintf(stderr, "fuzz_served_files: a rewritten print action reads back as none\n");
                std::abort();
            }
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 8192) {
        return 0;
    }
    Tree& t = tree();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString text = expand(QString::fromUtf8(bytes), t);

    // The path as the player's scheme handler gets it: from the request URL, fully decoded.
    const QUrl url(QStringLiteral("qorv://p1") + (text.startsWith(QLatin1Char('/')) ? text : "/" + text));
    check(url.path(QUrl::FullyDecoded), t);
    // And as it was written, for the paths a URL would have normalised away.
    check(text, t);
    // The content's form of a path, turned native, is what every command's files go through.
    static_cast<void>(nativepath::toNative(text));
    // Requests in the ExternalInterface form are read from the same kind of text.
    static_cast<void>(playerprotocol::parseInvokeRequest(text));
    checkLink(text, t);
    checkPrintActions(bytes);
    return 0;
}
