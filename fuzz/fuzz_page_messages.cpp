// SPDX-License-Identifier: GPL-3.0-or-later
// What a player page hands the host besides its movie's files and links (fuzz_served_files takes those and
// the web reads' questions): the book's shared objects asked for by name, movies read from the web, the
// print commands the movies' print actions became, and any text the host writes into its log. The input
// is records (see FuzzSupport.h); a record's selector picks the message:
//   get / put / delete   "key|value": the store's answer, then no file outside the book's store folder
//                        and the store within its limit
//   web movie            the text's bytes as a movie from the web, as they came and zlib-compressed under
//                        a header that gives a length of its own: what the page gets is an uncompressed
//                        movie within the bound whose header gives its length, or nothing
//   command              "command|args" as an fscommand of the movie
// Every text also goes to the log as the host writes it: one line, no control character, bounded.
#include "FuzzSupport.h"
#include "player/movie/SwfFile.h"
#include "player/page/PlayerProtocol.h"
#include "player/print/PrintActions.h"
#include "player/storage/SharedObjects.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr qint64 kStoreLimit = 4096;
constexpr qint64 kMovieBound = 256 * 1024;

struct Book {
    QString root;  // the tree: book/ (the start movie's folder) and store/ (the objects' folder)
    QString store; // where the book's objects lie
    QString bookRoot;
};

Book& book() {
    static Book* b = [] {
        auto* made = new Book;
        const QByteArray base = qgetenv("TMPDIR").isEmpty() ? QByteArray("/tmp") : qgetenv("TMPDIR");
        made->root =
            QDir(QString::fromLocal8Bit(base))
                .filePath(QStringLiteral("qorv-fuzz-messages-%1").arg(QCoreApplication::applicationPid()));
        made->bookRoot = made->root + QStringLiteral("/book");
        made->store = made->root + QStringLiteral("/store");
        QDir().mkpath(made->bookRoot);
        QDir().mkpath(made->store);
        return made;
    }();
    return *b;
}

[[noreturn]] void fail(const char* what, const QString& input) {
    std::fprintf(stderr, "fuzz_page_messages: %s\n  input: %s\n", what, qPrintable(input));
    std::abort();
}

void checkLog(const QString& text) {
    const QString line = playerprotocol::forLog(text);
    if (line.size() > 4096) {
        fail("a log line is not bounded", text.left(200));
    }
    for (const QChar c : line) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            fail("a log line holds a control character", text.left(200));
        }
    }
}

// The objects' folder holds every file there is; the book's folder holds none; the objects stay within the
// limit (files set aside as damaged are not objects).
void checkStore(const QString& input) {
    const Book& b = book();
    qint64 bytes = 0;
    QDirIterator all(b.root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (all.hasNext()) {
        const QString file = all.next();
        if (!file.startsWith(b.store + QLatin1Char('/'))) {
            fail("a shared object was written outside the book's store",
                 input + QStringLiteral(" -> ") + file);
        }
        if (!file.endsWith(QLatin1String(".damaged"))) {
            bytes += QFileInfo(file).size();
        }
    }
    if (bytes > kStoreLimit) {
        fail("the book's objects passed their limit", input);
    }
}

void storeMessage(const QString& op, const QString& text) {
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    const QString key = text.left(bar);
    const QByteArray value = bar < 0 ? QByteArray() : text.mid(bar + 1).toUtf8().toBase64();
    const sharedobjects::Store store(book().store, kStoreLimit);
    const sharedobjects::Answer answer = sharedobjects::answer(store, book().bookRoot, op, key, value);
    checkLog(answer.problem);
    checkStore(op + QLatin1Char(' ') + text);
}

void checkWebMovie(const QByteArray& bytes, const QString& input) {
    const QByteArray compressed =
        QByteArray("CWS\x0a", 4) + bytes.left(4).leftJustified(4, '\0') + qCompress(bytes.mid(4), 1).mid(4);
    for (const QByteArray& movie : {bytes, compressed}) {
        QString problem;
        const QByteArray plain = movie::uncompressedMovie(movie, kMovieBound, problem);
        checkLog(problem);
        if (plain.isEmpty()) {
            continue;
        }
        const quint32 length = static_cast<quint8>(plain[4]) | (static_cast<quint8>(plain[5]) << 8) |
                               (static_cast<quint8>(plain[6]) << 16) |
                               (static_cast<quint32>(static_cast<quint8>(plain[7])) << 24);
        if (!plain.startsWith("FWS") || plain.size() > kMovieBound + 8 || length != quint32(plain.size())) {
            fail("a movie from the web is not an uncompressed movie within the bound", input);
        }
        QByteArray rewritten = plain;
        if (printactions::rewrite(rewritten) && rewritten.size() != plain.size()) {
            fail("the print rewrite changed a web movie's length", input);
        }
    }
}

void command(const QString& text) {
    const qsizetype bar = text.indexOf(QLatin1Char('|'));
    const QString name = text.left(bar);
    const QString args = bar < 0 ? QString() : text.mid(bar + 1);
    if (const auto print = printactions::fromCommand(name)) {
        checkLog(printactions::targetOf(args));
    }
    checkLog(name);
    checkLog(args);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    static QCoreApplication* app = new QCoreApplication(*argc, *argv);
    static_cast<void>(app);
    static_cast<void>(book());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 16384) {
        return 0;
    }
    for (const fuzzsupport::Record& record : fuzzsupport::records(data, size, 32)) {
        switch (fuzzsupport::pick(record.selector, 5)) {
        case 0:
            storeMessage(QStringLiteral("get"), record.text);
            break;
        case 1:
            storeMessage(QStringLiteral("put"), record.text);
            break;
        case 2:
            storeMessage(QStringLiteral("delete"), record.text);
            break;
        case 3:
            checkWebMovie(record.text.toLatin1(), record.text.left(200));
            break;
        default:
            command(record.text);
            break;
        }
    }
    // The next input starts with an empty store.
    QDir(book().store).removeRecursively();
    QDir().mkpath(book().store);
    return 0;
}
