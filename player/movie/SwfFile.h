// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// A movie file's header and its body, inflated: "FWS" is stored as it is, "CWS" with zlib, "ZWS" with
// LZMA. The body is what follows the header: the stage, the frame rate and count, then the tags. Reading
// never takes more memory than the limit, whatever size the header claims, so a hostile file costs no
// more than a plain one of that size.
namespace movie {

enum class Compression { None, Zlib, Lzma };

struct SwfFile {
    QString problem; // empty when the whole body was read
    Compression compression = Compression::None;
    int version = 0;
    quint32 declaredLength = 0; // the uncompressed file length the header gives
    int stageWidth = 0;         // pixels
    int stageHeight = 0;
    double frameRate = 0;
    int frameCount = 0;
    QByteArray tags; // the tags, from the first one on
};

// The largest uncompressed movie read.
inline constexpr qint64 kMaxInflatedSize = qint64(128) * 1024 * 1024;

// "FWS", "CWS" or "ZWS" at the start of bytes.
bool looksLikeMovie(const QByteArray& bytes);
QString compressionName(Compression compression);

SwfFile readSwf(const QByteArray& file, qint64 maxInflated = kMaxInflatedSize);

// What follows the 8 bytes of the header, inflated: at most the length the header gives and never more
// than maxInflated (the output grows as the data inflates, so a header that lies costs nothing). Empty
// with the reason in problem when the header is no movie's or gives more than maxInflated; a damaged
// stream gives what inflated before the damage, with the reason in problem.
QByteArray movieBody(const QByteArray& file, qint64 maxInflated, QString& problem);

// An uncompressed ("FWS") movie file of the version given and that body, its header giving its length.
QByteArray plainMovie(char version, const QByteArray& body);

// The movie as an uncompressed ("FWS") file of the body movieBody reads, its length the body's: what a
// player is given instead of data it would inflate itself. Empty when movieBody gives nothing.
QByteArray uncompressedMovie(const QByteArray& file, qint64 maxInflated, QString& problem);

} // namespace movie
