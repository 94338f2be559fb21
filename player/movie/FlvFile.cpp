// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/movie/FlvFile.h"

#include <QCoreApplication>
#include <QIODevice>

namespace movie {

namespace {

quint32 bigEndian(const QByteArray& b, int at, int count) {
    // Reads count bytes from at, big-endian, for example the bytes 00 00 00 09 give 9. The caller
    // must make sure they exist.
    quint32 value = 0;
    for (int i = 0; i < count; ++i) {
        value = (value << 8) | static_cast<quint8>(b[at + i]);
    }
    return value;
}

} // namespace

FlvInfo inspectFlv(QIODevice& file) {
    FlvInfo info;
    const QByteArray header = file.read(9);
    if (header.size() < 9 || !header.startsWith("FLV")) {
        info.problem = QCoreApplication::translate("MovieReader", "not a Flash video (FLV) file");
        return info;
    }
    // Bytes 5 to 8 of the header give where the tags start. The 4 bytes after that hold the size
    // of a tag before the first. For example, an offset of 9 puts the first tag at 13.
    qint64 at = bigEndian(header, 5, 4) + 4; // the header, then the size of the tag before the first
    for (int i = 0; i < kMaxFlvTags && (info.videoCodec < 0 || info.soundFormat < 0); ++i) {
        if (!file.seek(at)) {
            break;
        }
        const QByteArray tag = file.read(12);
        if (tag.size() < 12) {
            break;
        }
        // Each tag's header is 11 bytes: type, a 3-byte data size, then timestamp and stream id,
        // so byte 11 is the first data byte.
        const int type = static_cast<quint8>(tag[0]) & 0x1F;
        const quint32 size = bigEndian(tag, 1, 3);
        const int first = static_cast<quint8>(tag[11]);
        // For a video tag the codec is the low four bits; for audio, the format is the high four
        // bits. Only the first tag of each kind counts, and a tag with no data is passed over.
        if (size > 0 && type == 9 && info.videoCodec < 0) {
            info.videoCodec = first & 0x0F;
        } else if (size > 0 && type == 8 && info.soundFormat < 0) {
            info.soundFormat = first >> 4;
        }
        // The next tag lies past the header, the data and the 4-byte size of the previous tag.
        at += 11 + qint64(size) + 4;
    }
    if (info.videoCodec < 0 && info.soundFormat < 0) {
        info.problem =
            QCoreApplication::translate("MovieReader", "damaged: no video or sound in the Flash video file");
    }
    return info;
}

} // namespace movie
