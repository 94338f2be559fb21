// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzSupport.h"

#include "services/scrap/JpegWriter.h"
#include "services/scrap/ScrapSave.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fuzzsupport {

void initApplication() {
    if (QCoreApplication::instance() == nullptr) {
        // Qt warns on every file function given a name with a NUL ("Broken filename passed to function"):
        // four lines an input of main_dispatch, written for nobody. Critical and fatal messages still go out.
        static const QtMessageHandler previous = qInstallMessageHandler(nullptr);
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type == QtCriticalMsg || type == QtFatalMsg) {
                previous(type, context, text);
            }
        });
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
    subfolders_[std::string()];
    for (const FixtureFile& file : kFixture) {
        const std::string path = file.path;
        fixture_.insert(path);
        std::string parent;
        for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
            const std::string folder = path.substr(0, slash);
            fixture_.insert(folder + '/');
            auto& below = subfolders_[parent];
            if (std::find(below.begin(), below.end(), folder) == below.end()) {
                below.push_back(folder);
            }
            subfolders_[folder];
            parent = folder;
        }
    }
    app8_ = QFile::encodeName(app).toStdString();
    QDir().mkpath(app);
    putBack();
    watcher_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    watch();
    QDir::setCurrent(app);
}

Sandbox::~Sandbox() {
    if (watcher_ >= 0) {
        ::close(watcher_);
    }
}

namespace {

// After every reset the fixture's files and folders carry this modification time. Whatever a command does
// to them (a file created, renamed or removed in a folder, a file written in place) sets the time to the
// present, so a look at the time tells what changed without reading anything.
constexpr timespec kUntouched{1, 0};

bool untouched(const struct stat& info) {
    return info.st_mtim.tv_sec == kUntouched.tv_sec && info.st_mtim.tv_nsec == kUntouched.tv_nsec;
}

void markUntouched(const std::string& path) {
    const timespec times[2] = {kUntouched, kUntouched};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// Removes a path whatever it is (a folder with its contents, a file, a link).
void removeAny(const std::string& path) {
    struct stat info = {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        QDir(QFile::decodeName(QByteArray::fromStdString(path))).removeRecursively();
    } else {
        ::unlink(path.c_str());
    }
}

// Whether a file holds exactly content: a plain file (not a link), read through a buffer on the stack.
bool holds(const std::string& path, std::string_view content) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char buffer[256];
    size_t total = 0;
    bool same = true;
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            same = same && got == 0 && total == content.size();
            break;
        }
        if (total + size_t(got) > content.size() ||
            std::memcmp(buffer, content.data() + total, size_t(got)) != 0) {
            same = false;
            break;
        }
        total += size_t(got);
    }
    ::close(fd);
    return same;
}

std::string folderOf(const char* relative) {
    const std::string path = relative;
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

void Sandbox::writeFixture(std::set<std::string>& touched) {
    for (const FixtureFile& file : kFixture) {
        const std::string path = app8_ + '/' + file.path;
        struct stat info = {};
        // In a folder where names came and went, a file of the right time and size may still have been
        // moved there from elsewhere: that folder's files are read.
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && untouched(info) &&
            info.st_size == off_t(std::strlen(file.content)) &&
            (touched.count(folderOf(file.path)) == 0 || holds(path, file.content))) {
            continue;
        }
        removeAny(path);
        const QString name = QFile::decodeName(QByteArray::fromStdString(path));
        QDir().mkpath(name.left(name.lastIndexOf(QLatin1Char('/'))));
        // Making the file (and any folder on its way) touched the folders above it.
        for (std::string folder = file.path;;) {
            const size_t slash = folder.rfind('/');
            folder.resize(slash == std::string::npos ? 0 : slash);
            touched.insert(folder);
            if (folder.empty()) {
                break;
            }
        }
        {
            QFile f(name);
            if (f.open(QIODevice::WriteOnly)) {
                f.write(file.content);
            }
        }
        markUntouched(path);
    }
}

// Collects below app/ (relative path "folder/..." in dir) whatever the fixture does not hold, looking only
// into the fixture's folders that were touched.
void Sandbox::collectExtra(const std::string& relative, std::vector<std::string>& extra,
                           std::set<std::string>& touched) const {
    const std::string path = relative.empty() ? app8_ : app8_ + '/' + relative;
    struct stat info = {};
    if (::lstat(path.c_str(), &info) != 0 || untouched(info)) {
        if (S_ISDIR(info.st_mode)) {
            for (const std::string& folder : subfolders_.at(relative)) {
                collectExtra(folder, extra, touched);
            }
        }
        return;
    }
    touched.insert(relative);
    DIR* dir = ::opendir(path.c_str());
    if (dir == nullptr) {
        return;
    }
    std::vector<std::string> folders;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") {
            continue;
        }
        std::string child = relative.empty() ? std::string(name) : relative + '/' + std::string(name);
        bool isDir = entry->d_type == DT_DIR;
        if (entry->d_type == DT_UNKNOWN) {
            struct stat childInfo = {};
            isDir = ::lstat((app8_ + '/' + child).c_str(), &childInfo) == 0 && S_ISDIR(childInfo.st_mode);
        }
        if (isDir && fixture_.count(child + '/') != 0) {
            folders.push_back(std::move(child));
        } else if (isDir || fixture_.count(child) == 0) {
            extra.push_back(app8_ + '/' + child);
        }
    }
    ::closedir(dir);
    for (const std::string& folder : folders) {
        collectExtra(folder, extra, touched);
    }
}

namespace {

// Whatever changes a folder's entries or a file in it; reads and opens are not watched.
constexpr std::uint32_t kChanges = IN_CREATE | IN_DELETE | IN_DELETE_SELF | IN_MOVED_FROM | IN_MOVED_TO |
                                   IN_MOVE_SELF | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE;

} // namespace

// Watches every folder of the put-back tree (a folder made by a run is not watched, but making it was an
// event in its watched parent). Called after putting back, which may have made folders anew.
void Sandbox::watch() {
    if (watcher_ < 0) {
        return;
    }
    std::vector<std::string> folders = {QFile::encodeName(root).toStdString(), app8_};
    for (const QString& folder : {out, usb, tmp}) {
        folders.push_back(QFile::encodeName(folder).toStdString());
    }
    for (const std::string& entry : fixture_) {
        if (!entry.empty() && entry.back() == '/') {
            folders.push_back(app8_ + '/' + entry.substr(0, entry.size() - 1));
        }
    }
    for (const std::string& folder : folders) {
        // Watching a folder again only renews its mask; a folder that went and came back gets a new watch.
        if (::inotify_add_watch(watcher_, folder.c_str(), kChanges | IN_ONLYDIR | IN_DONT_FOLLOW) < 0) {
            ::close(watcher_);
            watcher_ = -1; // from now on every reset looks at the tree
            return;
        }
    }
    // What putting back itself did is not a change to undo.
    changedSinceWatch();
}

// Whether any watched folder saw a change (or the watcher lost events) since the last call; reads them all.
bool Sandbox::changedSinceWatch() {
    if (watcher_ < 0) {
        return true;
    }
    bool changed = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(watcher_, buffer, sizeof buffer);
        if (got > 0) {
            changed = true;
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // EAGAIN: nothing more to read. Anything else: the watcher cannot be trusted; look at the tree.
        if (got < 0 && errno != EAGAIN) {
            ::close(watcher_);
            watcher_ = -1;
            changed = true;
        }
        return changed;
    }
}

void Sandbox::reset() {
    static const bool check = qEnvironmentVariableIsSet("QORV_FUZZ_CHECK_RESET");
    if (changedSinceWatch()) {
        putBack();
        watch();
    }
    if (check) {
        checkReset();
    }
}

void Sandbox::putBack() {
    for (const QString& folder : {out, usb, tmp}) {
        const QByteArray name = QFile::encodeName(folder);
        struct stat info = {};
        if (::lstat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode) && untouched(info)) {
            continue;
        }
        removeAny(name.toStdString());
        QDir().mkpath(folder);
        markUntouched(name.toStdString());
    }
    // Whatever a command added below app/ goes; app/ itself stays, it is the current folder.
    std::vector<std::string> extra;
    std::set<std::string> touched;
    collectExtra(std::string(), extra, touched);
    for (const std::string& path : extra) {
        removeAny(path);
    }
    writeFixture(touched);
    // Last, since removing and writing touch them again.
    for (const std::string& folder : touched) {
        markUntouched(folder.empty() ? app8_ : app8_ + '/' + folder);
    }
}

// The slow way, to check the fast one: everything is read back and compared with the fixture.
void Sandbox::checkReset() const {
    const auto fail = [](const QString& what) {
        std::fprintf(stderr, "fuzz sandbox not put back: %s\n", qPrintable(what));
        std::abort();
    };
    for (const QString& folder : {out, usb, tmp}) {
        const QDir dir(folder);
        if (!dir.exists() ||
            !dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            fail(folder);
        }
    }
    std::set<std::string> found;
    QDirIterator it(app, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        std::string relative = QFile::encodeName(path.mid(app.size() + 1)).toStdString();
        if (info.isDir() && !info.isSymLink()) {
            relative += '/';
        }
        found.insert(relative);
    }
    if (found != fixture_) {
        fail(app);
    }
    for (const FixtureFile& file : kFixture) {
        QFile f(app + QLatin1Char('/') + QLatin1String(file.path));
        if (QFileInfo(f.fileName()).isSymLink() || !f.open(QIODevice::ReadOnly) ||
            f.readAll() != file.content) {
            fail(f.fileName());
        }
    }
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
