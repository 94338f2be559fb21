// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the book check found, as the report and the JSON show it.
namespace bookcheck {

// A line of a book's verdict: a note the book plays with, or a problem that keeps it from playing as
// made. code names the kind for scripts ("missing-file", "unknown-command", ...).
struct Finding {
    enum class Severity { Note, Problem };
    Severity severity = Severity::Note;
    QString code;
    QString text; // one line, in the reader's language
};

// An fscommand a movie sends and what this viewer does with it.
struct CommandUse {
    QString command;
    QString args;
    bool argsKnown = true;
    QString action; // "carried-out", "opens-file", "opens-pop-up", "loads-movie", "nothing", "unknown"
    QString what;   // the row or keyword it reaches, or the file it opens
};

struct MovieReport {
    QString name; // as the book names it, relative to the book's folder
    QString path; // native; empty when it is not there
    QString role; // "start", "pop-up", "loaded", "page-material"
    QString problem;
    int version = 0;
    QString actionScript; // "1/2" or "3"
    QString compression;  // FWS, CWS, ZWS
    int width = 0, height = 0;
    double frameRate = 0;
    int frames = 0;
    qint64 size = 0;
    QList<CommandUse> commands;
    QStringList links;    // addresses a link opens (web pages, mail)
    QStringList webReads; // web addresses it reads
    QStringList prints;   // print targets ("print:#bmovie into _level0"), "PrintJob"
    QStringList video;    // "On2 VP6", "clip.flv: H.264"
    QStringList sound;
    QStringList deviceFonts;
    QStringList features; // ids of the engine feature table
};

struct BookReport {
    QString title;
    QString executablePath; // the book's stand-in executable
    QString folder;
    QString startMovie;
    QList<MovieReport> movies;
    QList<Finding> findings;
    bool wantsNetwork = false;
    // Filled by --play: what the engine reported, and the picture of the first page.
    bool played = false;
    QStringList engineMessages;
    QString picture;

    enum class Verdict { Plays, PlaysWithNotes, WillNotPlay };
    Verdict verdict() const;
};

QString verdictText(BookReport::Verdict verdict);
QString verdictCode(BookReport::Verdict verdict); // "plays", "plays-with-notes", "will-not-play"

} // namespace bookcheck
