// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/movie/SwfFile.h"

#include <QList>
#include <QString>
#include <QStringList>

// What a movie holds that decides how it plays here, read from its tags without playing it: its scripts'
// fscommands and constant addresses (ActionScript 1/2 frame, clip, button and init actions, also inside
// sprites; ActionScript 3's constant strings), its print actions, its video and sound formats and the
// fonts it leaves to the system. Only constants are seen: an address a script computes is not.
namespace movie {

struct FsCommand {
    QString command;
    QString args;
    bool argsKnown = true; // false when the script computes the argument
};

// A GetURL of a constant address that is no fscommand.
struct UrlAction {
    enum class Kind { Link, LoadMovie, LoadVariables, Print };
    Kind kind = Kind::Link;
    QString url;
    QString target; // empty when computed
};

struct MovieFacts {
    SwfFile swf;
    qint64 fileSize = 0;
    bool actionScript3 = false;
    QList<FsCommand> fscommands; // in the order found, each once
    QList<UrlAction> urls;
    // Every constant string of the scripts, each once: what names files, classes and web addresses.
    QStringList strings;
    QList<int> videoCodecs;  // DefineVideoStream codec ids, each once
    QList<int> soundFormats; // DefineSound and stream-head formats, each once
    QStringList deviceFonts; // fonts without glyphs, by name
    int tagCount = 0;
    int actionCount = 0;
};

// Bounds on the work one movie may cost: a movie beyond them is reported as such, read as far as that.
inline constexpr int kMaxTags = 500000;
inline constexpr int kMaxActions = 2000000;
inline constexpr int kMaxStrings = 20000;
inline constexpr int kMaxSpriteDepth = 8;

MovieFacts scanMovie(const QByteArray& file, qint64 maxInflated = kMaxInflatedSize);

QString videoCodecName(int codec);
QString soundFormatName(int format);

} // namespace movie
