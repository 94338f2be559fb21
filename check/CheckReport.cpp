// SPDX-License-Identifier: GPL-3.0-or-later
#include "check/CheckReport.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

namespace checkreport {

using bookcheck::BookReport;
using bookcheck::Finding;
using bookcheck::MovieReport;

namespace {

// Binary units with one decimal: 1048576 bytes and more in MB, 1024 and more in KB (1536 gives
// "1.5 KB"), and below that a translated plural count of bytes.
QString size(qint64 bytes) {
    if (bytes >= qint64(1024) * 1024) {
        return QStringLiteral("%1 MB").arg(double(bytes) / (1024.0 * 1024.0), 0, 'f', 1);
    }
    if (bytes >= 1024) {
        return QStringLiteral("%1 KB").arg(double(bytes) / 1024, 0, 'f', 1);
    }
    return QCoreApplication::translate("BookCheck", "%n byte(s)", nullptr, static_cast<int>(bytes));
}

// Any role but the first three, "page-material" included, reads as "page material".
QString roleText(const QString& role) {
    if (role == QLatin1String("start")) {
        return QCoreApplication::translate("BookCheck", "start movie");
    }
    if (role == QLatin1String("pop-up")) {
        return QCoreApplication::translate("BookCheck", "pop-up");
    }
    if (role == QLatin1String("loaded")) {
        return QCoreApplication::translate("BookCheck", "loaded");
    }
    return QCoreApplication::translate("BookCheck", "page material");
}

// Turns the action codes of CommandUse into sentences; a code matching none of the five, such as
// "unknown", falls to the last sentence saying nothing happens.
QString actionText(const bookcheck::CommandUse& c) {
    if (c.action == QLatin1String("carried-out")) {
        return QCoreApplication::translate("BookCheck", "carried out (%1)").arg(c.what);
    }
    if (c.action == QLatin1String("opens-file")) {
        return QCoreApplication::translate("BookCheck", "opens the file %1").arg(c.what);
    }
    if (c.action == QLatin1String("opens-pop-up")) {
        return QCoreApplication::translate("BookCheck", "opens the pop-up %1").arg(c.what);
    }
    if (c.action == QLatin1String("loads-movie")) {
        return QCoreApplication::translate("BookCheck", "loads the movie %1").arg(c.what);
    }
    if (c.action == QLatin1String("nothing")) {
        return QCoreApplication::translate("BookCheck", "does nothing (%1)").arg(c.what);
    }
    return QCoreApplication::translate("BookCheck", "not known to this viewer (%1): nothing happens")
        .arg(c.what);
}

// Writes nothing for an empty list, so the report carries no labelled line without items.
void list(QString& out, const QString& label, const QStringList& items) {
    if (!items.isEmpty()) {
        out += QStringLiteral("      %1: %2\n").arg(label, items.join(QStringLiteral(", ")));
    }
}

// The header details are added only when version is above 0, that is when the movie's header was
// read; a missing or damaged movie shows its name, role and problem only.
QString movieText(const MovieReport& m) {
    QString out = QStringLiteral("    %1 (%2)").arg(m.name, roleText(m.role));
    if (m.version > 0) {
        // The two-argument arg calls fill two places at once: actionScript and compression take %2
        // and %3, and the frame count and size take %7 and %8; the frame rate keeps at most four
        // significant digits, as 29.97.
        out += QStringLiteral(": SWF %1, ActionScript %2, %3, %4×%5, %6 fps, %7, %8")
                   .arg(m.version)
                   .arg(m.actionScript, m.compression)
                   .arg(m.width)
                   .arg(m.height)
                   .arg(m.frameRate, 0, 'g', 4)
                   .arg(QCoreApplication::translate("BookCheck", "%n frame(s)", nullptr, m.frames),
                        size(m.size));
    }
    out += QLatin1Char('\n');
    if (!m.problem.isEmpty()) {
        out += QStringLiteral("      %1: %2\n")
                   .arg(QCoreApplication::translate("BookCheck", "problem"), m.problem);
    }
    for (const bookcheck::CommandUse& c : m.commands) {
        // Arguments computed at run time print as "(computed)"; known ones show line breaks as
        // "\n" so that each command stays on one line of the report.
        out += QStringLiteral("      fscommand \"%1\" \"%2\" → %3\n")
                   .arg(c.command,
                        c.argsKnown ? QString(c.args).replace(QLatin1Char('\n'), QStringLiteral("\\n"))
                                    : QCoreApplication::translate("BookCheck", "(computed)"),
                        actionText(c));
    }
    list(out, QCoreApplication::translate("BookCheck", "links"), m.links);
    list(out, QCoreApplication::translate("BookCheck", "reads from the web"), m.webReads);
    list(out, QCoreApplication::translate("BookCheck", "prints"), m.prints);
    list(out, QCoreApplication::translate("BookCheck", "video"), m.video);
    list(out, QCoreApplication::translate("BookCheck", "sound"), m.sound);
    list(out, QCoreApplication::translate("BookCheck", "device fonts"), m.deviceFonts);
    return out;
}

QJsonArray strings(const QStringList& list) {
    return QJsonArray::fromStringList(list);
}

// These keys are the JSON schema. Unknown arguments and an empty problem become null, not an empty
// string, while the header fields are written as they are, zeros included, for a movie that was
// not read.
QJsonObject movieJson(const MovieReport& m) {
    QJsonArray commands;
    for (const bookcheck::CommandUse& c : m.commands) {
        commands.append(QJsonObject{{QStringLiteral("command"), c.command},
                                    {QStringLiteral("args"), c.argsKnown ? QJsonValue(c.args) : QJsonValue()},
                                    {QStringLiteral("action"), c.action},
                                    {QStringLiteral("what"), c.what}});
    }
    return QJsonObject{
        {QStringLiteral("name"), m.name},
        {QStringLiteral("path"), m.path},
        {QStringLiteral("role"), m.role},
        {QStringLiteral("problem"), m.problem.isEmpty() ? QJsonValue() : QJsonValue(m.problem)},
        {QStringLiteral("swfVersion"), m.version},
        {QStringLiteral("actionScript"), m.actionScript},
        {QStringLiteral("compression"), m.compression},
        {QStringLiteral("width"), m.width},
        {QStringLiteral("height"), m.height},
        {QStringLiteral("frameRate"), m.frameRate},
        {QStringLiteral("frames"), m.frames},
        {QStringLiteral("bytes"), m.size},
        {QStringLiteral("fscommands"), commands},
        {QStringLiteral("links"), strings(m.links)},
        {QStringLiteral("webReads"), strings(m.webReads)},
        {QStringLiteral("prints"), strings(m.prints)},
        {QStringLiteral("video"), strings(m.video)},
        {QStringLiteral("sound"), strings(m.sound)},
        {QStringLiteral("deviceFonts"), strings(m.deviceFonts)},
        {QStringLiteral("features"), strings(m.features)}};
}

} // namespace

QString bookText(const BookReport& book) {
    QString out = QStringLiteral("%1\n").arg(book.title);
    out += QStringLiteral("  %1: %2\n")
               .arg(QCoreApplication::translate("BookCheck", "where"),
                    QDir::toNativeSeparators(book.executablePath));
    out +=
        QStringLiteral("  %1: %2\n")
            .arg(QCoreApplication::translate("BookCheck", "verdict"), bookcheck::verdictText(book.verdict()));
    // Problems come before notes, each group in the order the check found them; the text marks a
    // problem with ✗ and a note with ·.
    QList<Finding> ordered;
    for (const Finding& f : book.findings) {
        if (f.severity == Finding::Severity::Problem) {
            ordered << f;
        }
    }
    for (const Finding& f : book.findings) {
        if (f.severity == Finding::Severity::Note) {
            ordered << f;
        }
    }
    for (const Finding& f : ordered) {
        out += QStringLiteral("    %1 %2\n")
                   .arg(f.severity == Finding::Severity::Problem ? QStringLiteral("✗") : QStringLiteral("·"),
                        f.text);
    }
    // Engine messages and the first page's picture are filled only by playing, so without it these
    // lines are absent.
    for (const QString& message : book.engineMessages) {
        out +=
            QStringLiteral("    · %1: %2\n").arg(QCoreApplication::translate("BookCheck", "engine"), message);
    }
    if (!book.picture.isEmpty()) {
        out += QStringLiteral("  %1: %2\n")
                   .arg(QCoreApplication::translate("BookCheck", "first page"), book.picture);
    }
    out += QStringLiteral("  %1:\n").arg(QCoreApplication::translate("BookCheck", "movies"));
    for (const MovieReport& m : book.movies) {
        out += movieText(m);
    }
    return out;
}

// Books come first, then the paths that named no book, then the one-line count and, when the run
// stopped early, a line saying so.
QString text(const QList<BookReport>& books, const Summary& summary) {
    QString out;
    for (const BookReport& book : books) {
        out += bookText(book) + QLatin1Char('\n');
    }
    for (const QString& path : summary.unreadable) {
        out +=
            QCoreApplication::translate("BookCheck", "%1: no book found there").arg(path) + QLatin1Char('\n');
    }
    // Indexed by the verdict's enum value (0 Plays, 1 PlaysWithNotes, 2 WillNotPlay), which is
    // also the order of the places in the sentence below.
    int counts[3] = {0, 0, 0};
    for (const BookReport& book : books) {
        ++counts[static_cast<int>(book.verdict())];
    }
    // checked falls below found only when the run stopped early, since run leaves its loop on a
    // stop request alone.
    out += QCoreApplication::translate(
               "BookCheck", "%1 of %2 books checked: %3 play, %4 play with notes, %5 will not play as made")
               .arg(summary.checked)
               .arg(summary.found)
               .arg(counts[0])
               .arg(counts[1])
               .arg(counts[2]);
    out += QLatin1Char('\n');
    if (summary.interrupted) {
        out += QCoreApplication::translate("BookCheck",
                                           "interrupted: the books not checked are not in this report") +
               QLatin1Char('\n');
    }
    return out;
}

// Unlike the text report, findings keep their original order here, each with its code for scripts;
// the "play" object is present only when the book was played.
QJsonObject bookJson(const BookReport& book) {
    QJsonArray findings;
    for (const Finding& f : book.findings) {
        findings.append(QJsonObject{{QStringLiteral("severity"), f.severity == Finding::Severity::Problem
                                                                     ? QStringLiteral("problem")
                                                                     : QStringLiteral("note")},
                                    {QStringLiteral("code"), f.code},
                                    {QStringLiteral("text"), f.text}});
    }
    QJsonArray movies;
    for (const MovieReport& m : book.movies) {
        movies.append(movieJson(m));
    }
    QJsonObject o{{QStringLiteral("title"), book.title},
                  {QStringLiteral("path"), book.executablePath},
                  {QStringLiteral("folder"), book.folder},
                  {QStringLiteral("startMovie"), book.startMovie},
                  {QStringLiteral("verdict"), bookcheck::verdictCode(book.verdict())},
                  {QStringLiteral("verdictText"), bookcheck::verdictText(book.verdict())},
                  {QStringLiteral("wantsNetwork"), book.wantsNetwork},
                  {QStringLiteral("findings"), findings},
                  {QStringLiteral("movies"), movies}};
    if (book.played) {
        o.insert(QStringLiteral("play"),
                 QJsonObject{{QStringLiteral("engineMessages"), strings(book.engineMessages)},
                             {QStringLiteral("picture"), book.picture}});
    }
    return o;
}

// The root carries the schema version, the counts, the interruption flag, the paths that named no
// book under "notBooks", and one object per checked book.
QByteArray json(const QList<BookReport>& books, const Summary& summary) {
    QJsonArray list;
    for (const BookReport& book : books) {
        list.append(bookJson(book));
    }
    const QJsonObject root{{QStringLiteral("schema"), kSchemaVersion},
                           {QStringLiteral("booksFound"), summary.found},
                           {QStringLiteral("booksChecked"), summary.checked},
                           {QStringLiteral("interrupted"), summary.interrupted},
                           {QStringLiteral("notBooks"), strings(summary.unreadable)},
                           {QStringLiteral("books"), list}};
    // Indented JSON as UTF-8 bytes; run writes it to standard output as it is.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace checkreport
