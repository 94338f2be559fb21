// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/movie/MovieFile.h"

#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <zlib.h>

namespace {

// The signature (3 bytes), version (1) and file length (4) come before the body.
constexpr qsizetype headerSize = 8;
// Enough of the body to hold the frame header and the first tags, where the background colour sits.
constexpr qsizetype prefixSize = qsizetype{64} * 1024;

const QByteArray popUpCommand = QByteArrayLiteral("PopUpForm");

// Looks for the pop-up command in a movie's text as it streams past, chunk by chunk: the name may span two.
class PopUpSearch {
public:
    // A command that spans two chunks lies within the last 8 bytes of the stream so far and the
    // first 8 of the new chunk, so checking that seam together with the chunk itself finds it.
    // Once found, later chunks are ignored.
    void feed(const char* data, qsizetype size) {
        if (found_ || size <= 0) {
            return;
        }
        const QByteArrayView chunk(data, size);
        const qsizetype keep = popUpCommand.size() - 1;
        QByteArray seam = tail_;
        seam.append(chunk.first(std::min(keep, size)));
        found_ = seam.contains(popUpCommand) || chunk.contains(popUpCommand);
        tail_.append(chunk.last(std::min(keep, size)));
        // tail_ keeps the last 8 bytes of everything fed so far, even when chunks are shorter than
        // 8 bytes.
        tail_ = tail_.right(keep);
    }
    bool found() const { return found_; }

private:
    QByteArray tail_;
    bool found_ = false;
};

// Inflates the whole stream to prove it intact but keeps only the first prefixSize bytes.
bool inflatePrefix(const QByteArray& compressed, QByteArray& prefix, PopUpSearch& search) {
    // A zeroed stream leaves zlib's default allocator in place.
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        return false;
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    z.avail_in = static_cast<uInt>(compressed.size());
    QByteArray chunk(qsizetype{256} * 1024, Qt::Uninitialized);
    int status = Z_OK;
    // Each round refills the one 256 KiB buffer. The search sees every byte produced, while the
    // prefix takes only until it holds 64 KiB.
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk.data());
        z.avail_out = static_cast<uInt>(chunk.size());
        status = inflate(&z, Z_NO_FLUSH);
        const qsizetype produced = chunk.size() - static_cast<qsizetype>(z.avail_out);
        search.feed(chunk.constData(), produced);
        if (prefix.size() < prefixSize) {
            prefix.append(chunk.constData(), std::min(produced, prefixSize - prefix.size()));
        }
        // When the input runs out before the stream ends, zlib reports Z_BUF_ERROR or produces
        // nothing. Either ends the loop without Z_STREAM_END, so a cut-off stream is reported as
        // damaged even if the prefix is full.
        if (status == Z_BUF_ERROR || (status == Z_OK && produced == 0 && z.avail_in == 0)) {
            break;
        }
    }
    inflateEnd(&z);
    return status == Z_STREAM_END;
}

// Little-endian. The caller checks that both bytes exist.
quint32 readU16(const QByteArray& b, qsizetype at) {
    return static_cast<quint8>(b[at]) | (static_cast<quint32>(static_cast<quint8>(b[at + 1])) << 8);
}

quint32 readU32(const QByteArray& b, qsizetype at) {
    return readU16(b, at) | (readU16(b, at + 2) << 16);
}

// body is the movie after its 8-byte header: frame rectangle, rate, count, then tags.
QString findBackground(const QByteArray& body) {
    if (body.isEmpty()) {
        return {};
    }
    const int bits = static_cast<quint8>(body[0]) >> 3;
    // The rectangle is 5 bits plus four fields of `bits` bits, rounded up to bytes, followed by 4
    // bytes of rate and frame count. With bits 15 that is 65 bits, so 9 bytes, and the tags start
    // at 13.
    qsizetype at = (5 + 4 * bits + 7) / 8 + 4;
    while (at + 2 <= body.size()) {
        const quint32 codeAndLength = readU16(body, at);
        at += 2;
        // A tag header keeps the code in its top 10 bits and the length in its low 6. A length of
        // 0x3f means a 32-bit length follows.
        const quint32 code = codeAndLength >> 6;
        qsizetype length = codeAndLength & 0x3f;
        if (length == 0x3f) {
            if (at + 4 > body.size()) {
                break;
            }
            length = readU32(body, at);
            at += 4;
        }
        if (code == 0) {
            break;
        }
        // The first tag of code 9 with three bytes gives the colour as #rrggbb from those bytes.
        if (code == 9 && length >= 3 && at + 3 <= body.size()) {
            return QStringLiteral("#%1%2%3")
                .arg(static_cast<quint8>(body[at]), 2, 16, QLatin1Char('0'))
                .arg(static_cast<quint8>(body[at + 1]), 2, 16, QLatin1Char('0'))
                .arg(static_cast<quint8>(body[at + 2]), 2, 16, QLatin1Char('0'));
        }
        // A length past the end leaves at beyond the body, which ends the loop.
        at += length;
    }
    return {};
}

// The stage's rectangle at the start of the body, in twips: xMin, xMax, yMin, yMax of `bits` bits each.
void readStageSize(const QByteArray& body, MovieFileInfo& info) {
    if (body.isEmpty()) {
        return;
    }
    // The top 5 bits of the first byte give the width of each of the four fields.
    const int bits = static_cast<quint8>(body[0]) >> 3;
    if ((5 + 4 * bits + 7) / 8 > body.size()) {
        return;
    }
    qsizetype bit = 5;
    const auto next = [&] {
        qint64 value = 0;
        for (int i = 0; i < bits; ++i, ++bit) {
            // Fields are read most significant bit first, continuing across byte boundaries.
            value = (value << 1) | ((static_cast<quint8>(body[bit / 8]) >> (7 - bit % 8)) & 1);
        }
        // signed: the top bit of the field is the sign
        if (bits > 0 && (value >> (bits - 1)) != 0) {
            // Two's complement: with 4 bits, 1111 reads as 15 and becomes 15 - 16 = -1.
            value -= qint64{1} << bits;
        }
        return value;
    };
    const qint64 xMin = next();
    const qint64 xMax = next();
    const qint64 yMin = next();
    const qint64 yMax = next();
    // An empty or inverted rectangle leaves both sizes at 0.
    if (xMax > xMin && yMax > yMin) {
        // There are 20 twips to a pixel, so xMin 0 and xMax 11000 give 550. Sizes are capped at 1
        // << 20.
        info.stageWidth = static_cast<int>(std::min<qint64>((xMax - xMin) / 20, 1 << 20));
        info.stageHeight = static_cast<int>(std::min<qint64>((yMax - yMin) / 20, 1 << 20));
    }
}

} // namespace

MovieFileInfo inspectMovieData(const QByteArray& data) {
    MovieFileInfo info;
    // A valid file needs the 8-byte header and at least one byte of body.
    if (data.size() < headerSize + 1) {
        info.problem = QCoreApplication::translate("MovieFile", "the file is too short to be a Flash movie");
        return info;
    }
    const QByteArray signature = data.left(3);
    if (signature == "FWS") {
        // Background and stage are read from the first 64 KiB of the body only, but the pop-up
        // name is searched for in the whole file after the header.
        info.backgroundColor = findBackground(data.mid(headerSize, prefixSize));
        readStageSize(data.mid(headerSize, prefixSize), info);
        info.opensPopUps = data.indexOf(popUpCommand, headerSize) >= 0;
    } else if (signature == "CWS") {
        QByteArray prefix;
        PopUpSearch search;
        // A CWS body is a zlib stream, inflated in full so that damage anywhere is caught.
        if (!inflatePrefix(data.mid(headerSize), prefix, search)) {
            info.problem = QCoreApplication::translate("MovieFile", "the compressed movie is damaged");
            return info;
        }
        info.backgroundColor = findBackground(prefix);
        readStageSize(prefix, info);
        info.opensPopUps = search.found();
    } else if (signature != "ZWS") {
        info.problem = QCoreApplication::translate("MovieFile", "the file is not a Flash movie");
    }
    return info;
}

MovieFileInfo inspectMovieFile(const QString& nativePath) {
    QFile file(nativePath);
    // A missing file and an unreadable one get different messages. A file that opens is read whole
    // into memory.
    if (!file.exists()) {
        return {QCoreApplication::translate("MovieFile", "the movie does not exist"), {}};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return {QCoreApplication::translate("MovieFile", "the movie cannot be read: ") + file.errorString(),
                {}};
    }
    return inspectMovieData(file.readAll());
}
