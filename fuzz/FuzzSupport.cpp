#include "FuzzSupport.h"

#include "services/scrap/JpegWriter.h"
#include "services/scrap/ScrapSave.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <cstdlib>

namespace fuzzsupport {

void initApplication() {
    if (QCoreApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "qorv_fuzz";
        static char* argv[] = {name, nullptr};
        // Kept for the whole run on purpose: the recorder's queued calls need it until the process ends.
        new QCoreApplication(argc, argv);
    }
}

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

QString decodeText(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    size_t plainStart = 0;
    const auto flush = [&](size_t end) {
        text += QString::fromUtf8(bytes.data() + plainStart, static_cast<qsizetype>(end - plainStart));
    };
    for (size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] != '`') {
            continue;
        }
        QChar unit;
        size_t length = 2;
        switch (bytes[i + 1]) {
        case 'n':
            unit = QLatin1Char('\n');
            break;
        case 'r':
            unit = QLatin1Char('\r');
            break;
        case 't':
            unit = QLatin1Char('\t');
            break;
        case '0':
            unit = QChar(0);
            break;
        case '`':
            unit = QLatin1Char('`');
            break;
        case 'u': {
            if (i + 6 > bytes.size()) {
                continue;
            }
            int value = 0;
            bool ok = true;
            for (size_t k = i + 2; k < i + 6; ++k) {
                const int digit = hexDigit(bytes[k]);
                ok = ok && digit >= 0;
                value = value * 16 + digit;
            }
            if (!ok) {
                continue;
            }
            unit = QChar(static_cast<char16_t>(value));
            length = 6;
            break;
        }
        default:
            continue;
        }
        flush(i);
        text += unit;
        plainStart = i + length;
        i += length - 1;
    }
    flush(bytes.size());
    return text;
}

std::vector<Record> records(const std::uint8_t* data, std::size_t size, std::size_t maxRecords) {
    std::vector<Record> result;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start < input.size() && result.size() < maxRecords) {
        size_t end = input.find('\n', start);
        if (end == std::string_view::npos) {
            end = input.size();
        }
        if (end > start) {
            Record record;
            record.selector = static_cast<unsigned char>(input[start]);
            record.text = decodeText(input.substr(start + 1, end - start - 1));
            result.push_back(std::move(record));
        }
        start = end + 1;
    }
    return result;
}

int pick(unsigned char selector, int count) {
    int index = -1;
    if (selector >= 'A' && selector <= 'Z') {
        index = selector - 'A';
    } else if (selector >= 'a' && selector <= 'z') {
        index = selector - 'a' + 26;
    } else if (selector >= '0' && selector <= '9') {
        index = selector - '0' + 52;
    }
    return index >= 0 && index < count ? index : selector % count;
}

int firstChoice(const QString& text, int count) {
    return text.isEmpty() ? 0 : pick(static_cast<unsigned char>(text.front().unicode() & 0xFF), count);
}

namespace {

struct FixtureFile {
    const char* path;
    const char* content;
};

// A tiny book: what the commands look for, with names in several letter cases.
const FixtureFile kFixture[] = {
    {"QORVViewer", "#!/bin/false\n"},
    {"book.swf", "FWS\x0a"},
    {"popup.swf", "FWS\x0a"},
    {"book_Page_img/Page_var.txt", "&title=Book %26 Co&width=800&height=600&"},
    {"book_Page_img/contents/page1.jpg", "\xff\xd8\xff\xd9"},
    {"book_Page_img/contents/pop.swf", "FWS\x0a"},
    {"QORVViewer_Page_img/contents/Page2.JPG", "\xff\xd8\xff\xd9"},
    {"QORVViewer_Page_img/contents/child.swf", "FWS\x0a"},
    {"docs/a.pdf", "%PDF-1.4\n%%EOF\n"},
    {"docs/Manual.HWP", "HWP"},
    {"docs/sheet.xls", "xls"},
    {"notes/one.txt", "one\r\n"},
    {"notes/Two.TXT", "two\r\n"},
    {"notes/TxtList_old.txt", "&name=one&"},
    {"notes/sub/three.txt", "three\r\n"},
};

} // namespace

Sandbox::Sandbox() {
    root = QDir::tempPath() + QStringLiteral("/qorv-fuzz-") +
           QString::number(QCoreApplication::applicationPid());
    app = root + QStringLiteral("/app");
    out = root + QStringLiteral("/out");
    usb = root + QStringLiteral("/usb");
    tmp = root + QStringLiteral("/tmp");
    QDir(root).removeRecursively();
    for (const FixtureFile& file : kFixture) {
        QString path = QString::fromLatin1(file.path);
        fixture_ << path;
        for (qsizetype slash = path.indexOf(QLatin1Char('/')); slash >= 0;
             slash = path.indexOf(QLatin1Char('/'), slash + 1)) {
            fixture_ << path.left(slash + 1);
        }
    }
    fixture_.removeDuplicates();
    QDir().mkpath(app);
    reset();
    QDir::setCurrent(app);
}

void Sandbox::writeFixture() {
    for (const FixtureFile& file : kFixture) {
        const QString path = app + QLatin1Char('/') + QLatin1String(file.path);
        QFile f(path);
        // Rewriting only what changed keeps a run from waiting on the file system.
        if (f.open(QIODevice::ReadOnly) && f.readAll() == file.content) {
            continue;
        }
        f.close();
        QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
        QFile::remove(path);
        if (f.open(QIODevice::WriteOnly)) {
            f.write(file.content);
        }
    }
}

void Sandbox::reset() {
    for (const QString& folder : {out, usb, tmp}) {
        QDir dir(folder);
        if (!dir.exists() ||
            !dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            dir.removeRecursively();
            QDir().mkpath(folder);
        }
    }
    // Whatever a command added below app/ goes; app/ itself stays, it is the current folder.
    QDirIterator it(app, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList extra;
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QString relative = path.mid(app.size() + 1);
        if (info.isDir() && !info.isSymLink()) {
            relative += QLatin1Char('/');
        }
        if (!fixture_.contains(relative)) {
            extra << path;
        }
    }
    for (const QString& path : extra) {
        const QFileInfo info(path);
        if (info.isDir() && !info.isSymLink()) {
            QDir(path).removeRecursively();
        } else {
            QFile::remove(path);
        }
    }
    writeFixture();
}

bool tooSlowToPaint(const ScrapSave& scrap) {
    const qint64 width = scrap.width();
    const qint64 height = scrap.height();
    const bool accepted = width > 0 && height > 0 && width <= JpegWriter::maxDimension &&
                          height <= JpegWriter::maxDimension && width * height <= ScrapSave::maxPixels;
    return accepted && width * height > kMaxPaintedPixels;
}

Sandbox& sandbox() {
    // Never destroyed: the fuzzer may leave through exit() from any thread. The folders go at exit.
    static Sandbox* box = [] {
        auto* made = new Sandbox();
        std::atexit([] { QDir(sandbox().root).removeRecursively(); });
        return made;
    }();
    return *box;
}

std::optional<QString> CyclingDialogs::saveFile(SaveDialogState& dialog) {
    // Cancel, a plain name, an upper-case JPEG name, a name with another extension.
    static const char* const kNames[] = {nullptr, "saved%1", "saved%1.JPG", "saved%1.png"};
    const char* name = kNames[saves_++ % 4];
    if (name == nullptr) {
        return std::nullopt;
    }
    dialog.fileName = folder_ + QLatin1Char('/') + QString::fromLatin1(name).arg(saves_);
    return dialog.fileName;
}

std::optional<QString> CyclingDialogs::chooseFolder() {
    if (folders_++ % 3 == 2) {
        return std::nullopt;
    }
    return folder_;
}

bool CyclingDialogs::askYesNo(const QString& text) {
    shown += text.size();
    return questions_++ % 2 == 0;
}

Dialogs::RunOrSave CyclingDialogs::runOrSave() {
    static const RunOrSave kAnswers[] = {RunOrSave::Save, RunOrSave::Open, RunOrSave::Cancel};
    return kAnswers[prompts_++ % 3];
}

} // namespace fuzzsupport
