// SPDX-License-Identifier: GPL-3.0-or-later
#include "check/BookCheck.h"

#include "book/BookOpening.h"
#include "book/Bookshelf.h"
#include "book/QORVTxtParserUnit.h"
#include "check/BookFiles.h"
#include "check/CommandMeaning.h"
#include "check/EngineFeatures.h"
#include "player/movie/FlvFile.h"
#include "player/movie/MovieScan.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace bookcheck {

namespace {

bool isWebAddress(const QString& s) {
    return s.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           s.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

bool isLinkAddress(const QString& s) {
    // mailto: counts as a link address but never as a web read.
    return isWebAddress(s) || s.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive);
}

// A movie waiting to be checked: its name as the book spells it, the path found on disc (empty
// when it was not found), its role and the window it plays in.
struct Pending {
    QString name;
    QString native;
    QString role;
    commandmeaning::Window window;
};

class Checker {
public:
    // The start movie is taken to be the book's name plus ".swf".
    explicit Checker(const QString& executablePath) : files_(executablePath) {
        report_.executablePath = executablePath;
        report_.folder = files_.folder();
        report_.title = Bookshelf::titleOf(executablePath);
        report_.startMovie = bookopening::bookName(executablePath) + QStringLiteral(".swf");
    }

    // Page variables first, then the start movie, then every movie reached from it.
    BookReport run() {
        pageVariables();
        const BookFiles::Resolved start = files_.resolve(report_.startMovie);
        if (!start.exists) {
            problem(QStringLiteral("missing-start-movie"),
                    QCoreApplication::translate("BookCheck", "the start movie %1 is not there")
                        .arg(report_.startMovie));
        } else {
            caseNotes(report_.startMovie, start);
            enqueue(report_.startMovie, start.native, QStringLiteral("start"), commandmeaning::Window::Main);
        }
        // What the start movie reaches first, so that a pop-up in the page material is read as one.
        qsizetype done = 0;
        for (; done < queue_.size(); ++done) {
            checkMovie(queue_[done]);
        }
        for (const QString& movie : files_.pageMaterialMovies()) {
            enqueue(movie, files_.resolve(movie).native, QStringLiteral("page-material"),
                    commandmeaning::Window::Main);
        }
        for (; done < queue_.size(); ++done) {
            checkMovie(queue_[done]);
        }
        return report_;
    }

private:
    void note(const QString& code, const QString& text) { add(Finding::Severity::Note, code, text); }
    void problem(const QString& code, const QString& text) { add(Finding::Severity::Problem, code, text); }
    // Findings merge by text alone: a second finding with the same text is dropped even with
    // another code or severity, and the first one stays.
    void add(Finding::Severity severity, const QString& code, const QString& text) {
        for (const Finding& f : report_.findings) {
            if (f.text == text) {
                return;
            }
        }
        report_.findings.append({severity, code, text});
    }

    void pageVariables() {
        // A missing file is only a note. A present file is checked only for shape: it needs an '='
        // and a '&' and no NUL byte, so "&a=1&" passes and "a=1" reads as damaged.
        const QString path = files_.pageVariableFile();
        const QFileInfo info(path);
        if (!info.isFile()) {
            note(QStringLiteral("no-page-variables"),
                 QCoreApplication::translate("BookCheck",
                                             "no page-variable file: the viewer's defaults apply"));
            return;
        }
        if (info.size() > QORVTxtParser::kMaxFileSize) {
            problem(QStringLiteral("page-variables-oversized"),
                    QCoreApplication::translate("BookCheck",
                                                "the page-variable file is too large to read (%1 MB)")
                        .arg(info.size() / (qint64(1024) * 1024)));
            return;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            problem(QStringLiteral("page-variables-unreadable"),
                    QCoreApplication::translate("BookCheck", "the page-variable file cannot be read"));
            return;
        }
        const QByteArray bytes = file.read(info.size());
        if (!bytes.contains('=') || !bytes.contains('&') || bytes.contains('\0')) {
            problem(
                QStringLiteral("page-variables-damaged"),
                QCoreApplication::translate(
                    "BookCheck", "the page-variable file is damaged: it holds no \"&name=value&\" records"));
        }
    }

    void caseNotes(const QString& name, const BookFiles::Resolved& r) {
        if (r.clash) {
            problem(QStringLiteral("case-clash"),
                    QCoreApplication::translate(
                        "BookCheck", "%1 is there more than once, in names that differ only in letter case")
                        .arg(name));
        } else if (r.caseDiffers) {
            note(QStringLiteral("case-differs"),
                 QCoreApplication::translate(
                     "BookCheck", "%1 is named %2 on the disc (letter case differs; found all the same)")
                     .arg(name, QFileInfo(r.native).fileName()));
        }
    }

    void enqueue(const QString& name, const QString& native, const QString& role,
                 commandmeaning::Window window) {
        // The key is the found path, or the lowercased name when none was found, so one file is
        // queued once however its names differ in case. Past kMaxMoviesPerBook, further movies are
        // dropped without a finding.
        const QString key = native.isEmpty() ? name.toLower() : native;
        if (queued_.contains(key) || queue_.size() >= kMaxMoviesPerBook) {
            return;
        }
        queued_.insert(key);
        queue_.append({name, native, role, window});
    }

    // A file a movie names: looked up, its case noted, its absence a problem. Answers where it lies.
    BookFiles::Resolved named(const MovieReport& from, const QString& name, const QString& what) {
        BookFiles::Resolved r = files_.resolve(name);
        if (!r.exists) {
            problem(QStringLiteral("missing-file"),
                    QCoreApplication::translate("BookCheck", "%1 names %2 %3, which is not there")
                        .arg(from.name, what, name));
        } else {
            caseNotes(name, r);
        }
        return r;
    }

    void namedMovie(const MovieReport& from, const QString& name, const QString& role,
                    commandmeaning::Window window) {
        // Only a movie found on disc is queued; the role only picks the wording of a missing-file
        // problem.
        const BookFiles::Resolved r = named(from, name,
                                            role == QLatin1String("pop-up")
                                                ? QCoreApplication::translate("BookCheck", "the pop-up movie")
                                                : QCoreApplication::translate("BookCheck", "the movie"));
        if (r.exists) {
            enqueue(name, r.native, role, window);
        }
    }

    void namedFile(MovieReport& m, const QString& name) {
        // A .swf name is followed as a movie loaded into the main window; other names are only
        // looked up, and an .flv that is there is also inspected.
        const QString suffix = QFileInfo(name).suffix().toLower();
        if (suffix == QLatin1String("swf")) {
            namedMovie(m, name, QStringLiteral("loaded"), commandmeaning::Window::Main);
            return;
        }
        const BookFiles::Resolved r = named(m, name, QCoreApplication::translate("BookCheck", "the file"));
        if (r.exists && suffix == QLatin1String("flv")) {
            flv(m, name, r.native);
        }
    }

    void flv(MovieReport& m, const QString& name, const QString& native) {
        QFile file(native);
        if (!file.open(QIODevice::ReadOnly)) {
            problem(QStringLiteral("unreadable-file"),
                    QCoreApplication::translate("BookCheck", "%1 cannot be read").arg(name));
            return;
        }
        const movie::FlvInfo info = movie::inspectFlv(file);
        if (!info.problem.isEmpty()) {
            problem(QStringLiteral("damaged-video"), QStringLiteral("%1: %2").arg(name, info.problem));
            return;
        }
        // A negative codec or format means the file holds no such stream; only the one codec named
        // in the message is counted as a problem.
        if (info.videoCodec >= 0) {
            m.video << QStringLiteral("%1: %2").arg(name, movie::videoCodecName(info.videoCodec));
            if (info.videoCodec == 6) {
                m.features << QStringLiteral("screen-video-2");
                problem(QStringLiteral("screen-video-2"),
                        QCoreApplication::translate(
                            "BookCheck", "%1 holds Screen video 2, which the engine does not decode")
                            .arg(name));
            }
        }
        if (info.soundFormat >= 0) {
            m.sound << QStringLiteral("%1: %2").arg(name, movie::soundFormatName(info.soundFormat));
        }
    }

    void command(MovieReport& m, const movie::FsCommand& c, commandmeaning::Window window) {
        // Every command is recorded with its meaning, the last column showing the file it names or
        // else what it is.
        const commandmeaning::Meaning meaning = commandmeaning::of(c.command, c.args, window);
        m.commands.append({c.command, c.args, c.argsKnown, meaning.action,
                           meaning.file.isEmpty() ? meaning.what : meaning.file});
        if (meaning.action == QLatin1String("unknown")) {
            note(QStringLiteral("unknown-command"),
                 QCoreApplication::translate(
                     "BookCheck", "%1 sends \"%2\", which this viewer does not know: nothing happens")
                     .arg(m.name, meaning.what));
        } else if (meaning.action == QLatin1String("nothing")) {
            note(
                QStringLiteral("no-effect-command"),
                QCoreApplication::translate("BookCheck", "%1 sends \"%2\", which does nothing in this viewer")
                    .arg(m.name, meaning.what));
        } else if (!meaning.file.isEmpty() && c.argsKnown) {
            if (meaning.action == QLatin1String("opens-pop-up")) {
                namedMovie(m, meaning.file, QStringLiteral("pop-up"), commandmeaning::Window::PopUp);
            } else if (meaning.action == QLatin1String("loads-movie")) {
                namedMovie(m, meaning.file, QStringLiteral("loaded"), commandmeaning::Window::Main);
            } else {
                named(m, meaning.file, QCoreApplication::translate("BookCheck", "the file"));
            }
        }
    }

    void url(MovieReport& m, const movie::UrlAction& u) {
        using Kind = movie::UrlAction::Kind;
        // Tests run in order: a print first, then a Link to an http, https or mailto address, then
        // any web address as a read, then a file-like name, such as a Link to "page2.swf", which
        // is checked as a file.
        if (u.kind == Kind::Print) {
            m.prints << (u.target.isEmpty() ? u.url : QStringLiteral("%1 %2").arg(u.url, u.target));
        } else if (u.kind == Kind::Link && isLinkAddress(u.url)) {
            m.links << u.url;
        } else if (isWebAddress(u.url)) {
            m.webReads << u.url;
        } else if (BookFiles::looksLikeFile(u.url)) {
            namedFile(m, u.url);
        }
    }

    void checkMovie(const Pending& p) {
        MovieReport m;
        m.name = p.name;
        m.path = p.native;
        m.role = p.role;
        QFile file(p.native);
        // An unopenable or oversized movie is recorded with its problem and not scanned; the size
        // is checked before reading, so an oversized file is never read into memory.
        if (!file.open(QIODevice::ReadOnly)) {
            m.problem = QCoreApplication::translate("BookCheck", "cannot be read");
        } else if (file.size() > movie::kMaxInflatedSize) {
            m.problem = QCoreApplication::translate("BookCheck", "too large to read (%1 MB)")
                            .arg(file.size() / (qint64(1024) * 1024));
        }
        if (!m.problem.isEmpty()) {
            problem(QStringLiteral("unreadable-movie"), QStringLiteral("%1: %2").arg(p.name, m.problem));
            report_.movies.append(m);
            return;
        }
        const movie::MovieFacts facts = movie::scanMovie(file.read(file.size()));
        // m.problem is overwritten here by the scan's own problem.
        describe(m, facts);
        if (!m.problem.isEmpty()) {
            problem(QStringLiteral("damaged-movie"), QStringLiteral("%1: %2").arg(p.name, m.problem));
        }
        for (const movie::FsCommand& c : facts.fscommands) {
            command(m, c, p.window);
        }
        // The extra pass runs only when "fscommand" is among the strings; each string that reads
        // as arguments of a known command is taken as that command, with its arguments known.
        if (facts.actionScript3 && facts.strings.contains(QLatin1String("fscommand"))) {
            // ActionScript 3 keeps its constants in one pool: the argument strings tell their commands.
            for (const QString& s : facts.strings) {
                if (const std::optional<QString> c = commandmeaning::commandForArguments(s)) {
                    command(m, {*c, s, true}, p.window);
                }
            }
        }
        for (const movie::UrlAction& u : facts.urls) {
            url(m, u);
        }
        // A web address already found among the URL actions is not counted again; a print marker
        // is added once per string and merged below.
        for (const QString& s : facts.strings) {
            if (s == QLatin1String("PrintJob") || s == QLatin1String("flash.printing")) {
                m.prints << QStringLiteral("PrintJob");
            } else if (isWebAddress(s) && !m.links.contains(s) && !m.webReads.contains(s)) {
                m.webReads << s;
            } else if (BookFiles::looksLikeFile(s)) {
                namedFile(m, s);
            }
        }
        // Each feature of the table the movie uses is recorded and becomes a problem or a note as
        // the table marks it.
        for (const enginefeatures::Feature& f : enginefeatures::table()) {
            if (f.uses(facts)) {
                m.features << QLatin1String(f.id);
                add(f.problem ? Finding::Severity::Problem : Finding::Severity::Note, QLatin1String(f.id),
                    enginefeatures::text(f));
            }
        }
        // wantsNetwork is set per movie, but add merges by text, so the network note appears once
        // per book.
        if (!m.links.isEmpty() || !m.webReads.isEmpty()) {
            report_.wantsNetwork = true;
            note(QStringLiteral("network"),
                 QCoreApplication::translate("BookCheck",
                                             "wants the network: it links to or reads from the web"));
        }
        m.prints.removeDuplicates();
        report_.movies.append(m);
    }

    static void describe(MovieReport& m, const movie::MovieFacts& f) {
        m.problem = f.swf.problem;
        m.version = f.swf.version;
        m.actionScript = f.actionScript3 ? QStringLiteral("3") : QStringLiteral("1/2");
        m.compression = movie::compressionName(f.swf.compression);
        m.width = f.swf.stageWidth;
        m.height = f.swf.stageHeight;
        m.frameRate = f.swf.frameRate;
        m.frames = f.swf.frameCount;
        m.size = f.fileSize;
        for (const int codec : f.videoCodecs) {
            m.video << movie::videoCodecName(codec);
        }
        for (const int format : f.soundFormats) {
            m.sound << movie::soundFormatName(format);
        }
        m.deviceFonts = f.deviceFonts;
    }

    BookFiles files_;
    BookReport report_;
    QList<Pending> queue_;
    QSet<QString> queued_;
};

} // namespace

BookReport checkBook(const QString& executablePath) {
    // A fresh Checker per call: nothing is kept between books.
    return Checker(executablePath).run();
}

BookReport::Verdict BookReport::verdict() const {
    // The first Problem decides WillNotPlay whatever its position. The "no-page-variables" note
    // alone does not count: a book whose only finding is that note, with no engine messages,
    // plays.
    bool notes = false;
    for (const Finding& f : findings) {
        if (f.severity == Finding::Severity::Problem) {
            return Verdict::WillNotPlay;
        }
        notes = notes || f.code != QLatin1String("no-page-variables");
    }
    return notes || !engineMessages.isEmpty() ? Verdict::PlaysWithNotes : Verdict::Plays;
}

QString verdictText(BookReport::Verdict verdict) {
    // Plays breaks out to the shared return, so any value not named above also reads "plays".
    switch (verdict) {
    case BookReport::Verdict::WillNotPlay:
        return QCoreApplication::translate("BookCheck", "will not play as made");
    case BookReport::Verdict::PlaysWithNotes:
        return QCoreApplication::translate("BookCheck", "plays, with notes");
    case BookReport::Verdict::Plays:
        break;
    }
    return QCoreApplication::translate("BookCheck", "plays");
}

QString verdictCode(BookReport::Verdict verdict) {
    switch (verdict) {
    case BookReport::Verdict::WillNotPlay:
        return QStringLiteral("will-not-play");
    case BookReport::Verdict::PlaysWithNotes:
        return QStringLiteral("plays-with-notes");
    case BookReport::Verdict::Plays:
        break;
    }
    return QStringLiteral("plays");
}

} // namespace bookcheck
