// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/movie/SwfFile.h"

#include "player/movie/ByteReader.h"

#include <QCoreApplication>
#include <algorithm>
#include <lzma.h>
#include <zlib.h>

namespace movie {

namespace {

// The output of an inflate: it starts near the input's size and doubles as data comes, up to wanted.
class GrowingOutput {
public:
    // The first buffer is four times the input, at least 65,536 bytes and never more than wanted.
    // A 10,000-byte input that wants 1,000,000 bytes starts at 65,536 bytes, and one that wants
    // 30,000 starts at 30,000. Memory therefore follows what actually inflates, not the length the
    // header claims.
    GrowingOutput(qsizetype inputSize, qint64 wanted)
        : wanted_(wanted), out_(static_cast<qsizetype>(
                                    std::min<qint64>(wanted, std::max<qint64>(qint64(inputSize) * 4, 65536))),
                                Qt::Uninitialized) {}
    // Room for more after `produced` bytes: false once the whole wanted length is there.
    bool grow(qsizetype produced) {
        // The decoder has only filled part of the buffer, so it can write more without a resize.
        if (produced < out_.size()) {
            return true;
        }
        // The buffer is full at the whole wanted length. Answering false here ends both inflate
        // loops, even when the stream still holds more data.
        if (out_.size() >= wanted_) {
            return false;
        }
        // The buffer doubles, and the last step is clamped to exactly wanted: 65,536, then
        // 131,072, and so on, until the last step reaches wanted.
        out_.resize(static_cast<qsizetype>(std::min<qint64>(wanted_, qint64(out_.size()) * 2)));
        return true;
    }
    char* at(qsizetype produced) { return out_.data() + produced; }
    qsizetype room(qsizetype produced) const { return out_.size() - produced; }
    // Bytes past produced were never written, because the buffer starts uninitialized, so they are
    // cut before the buffer is handed over. After this, the object no longer holds the data.
    QByteArray take(qsizetype produced) {
        out_.truncate(produced);
        return std::move(out_);
    }

private:
    // out_'s size is the current capacity, not the count of bytes written; callers track that
    // count themselves as produced.
    qint64 wanted_;
    QByteArray out_;
};

// Inflates a zlib stream into at most wanted bytes; the answer is shorter when the stream ends early or
// is damaged, and then damaged is set.
QByteArray inflateZlib(const char* data, qsizetype size, qint64 wanted, bool& damaged) {
    GrowingOutput out(size, wanted);
    z_stream z{};
    // If zlib cannot start, the answer is empty and counts as damaged.
    if (inflateInit(&z) != Z_OK) {
        damaged = true;
        return {};
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    // zlib's counters are uInt, so the input it is given is capped at 0x7FFFFFFF bytes.
    z.avail_in = static_cast<uInt>(std::min<qsizetype>(size, 0x7FFFFFFF));
    qsizetype produced = 0;
    int result = Z_OK;
    // Each round hands zlib the free room. The loop ends on Z_STREAM_END, on any error or
    // no-progress code, or once the buffer holds wanted bytes.
    while (result == Z_OK && out.grow(produced)) {
        const qsizetype room = std::min<qsizetype>(out.room(produced), 0x7FFFFFFF);
        z.next_out = reinterpret_cast<Bytef*>(out.at(produced));
        z.avail_out = static_cast<uInt>(room);
        result = inflate(&z, Z_NO_FLUSH);
        // The bytes written this round are the room offered minus what zlib left unused.
        produced += room - static_cast<qsizetype>(z.avail_out);
    }
    // Short output is damage even when the stream ended cleanly: a body that should be 1,000 bytes
    // from a stream holding 600 gives 600 bytes and damaged. Output cut off at wanted while zlib
    // still says Z_OK counts as whole.
    damaged = produced < wanted || (result != Z_OK && result != Z_STREAM_END);
    inflateEnd(&z);
    return out.take(produced);
}

// The LZMA body of a "ZWS" movie: 5 bytes of coder properties and the raw stream, which the ".lzma"
// decoder reads once the known size stands after the properties.
QByteArray inflateLzma(const char* data, qsizetype size, qint64 wanted, bool& damaged) {
    // Without the 5 property bytes there is nothing to decode.
    if (size < 5) {
        damaged = true;
        return {};
    }
    // This builds an LZMA-alone stream: the properties, then the uncompressed size as 8 bytes with
    // the lowest first, then the raw data. A wanted of 1,000 (0x3E8) gives E8 03 00 00 00 00 00
    // 00. The input is copied once to do this.
    QByteArray stream(data, 5);
    for (int i = 0; i < 8; ++i) {
        stream.append(static_cast<char>((static_cast<quint64>(wanted) >> (8 * i)) & 0xFF));
    }
    stream.append(data + 5, size - 5);
    GrowingOutput out(size, wanted);
    lzma_stream z = LZMA_STREAM_INIT;
    // The dictionary a hostile header asks for is bounded like the body.
    if (lzma_alone_decoder(&z, std::uint64_t{256} * 1024 * 1024) != LZMA_OK) {
        damaged = true;
        return {};
    }
    z.next_in = reinterpret_cast<const uint8_t*>(stream.constData());
    z.avail_in = static_cast<size_t>(stream.size());
    qsizetype produced = 0;
    lzma_ret result = LZMA_OK;
    // LZMA_FINISH fits because the whole input is already in z. The loop and the damage rule work
    // the same way as in inflateZlib.
    while (result == LZMA_OK && out.grow(produced)) {
        const qsizetype room = out.room(produced);
        z.next_out = reinterpret_cast<uint8_t*>(out.at(produced));
        z.avail_out = static_cast<size_t>(room);
        result = lzma_code(&z, LZMA_FINISH);
        produced += room - static_cast<qsizetype>(z.avail_out);
    }
    damaged = produced < wanted || (result != LZMA_OK && result != LZMA_STREAM_END);
    lzma_end(&z);
    return out.take(produced);
}

} // namespace

// Only the three signature bytes are checked; neither the version nor the length is looked at.
bool looksLikeMovie(const QByteArray& bytes) {
    return bytes.size() >= 3 && (bytes[0] == 'F' || bytes[0] == 'C' || bytes[0] == 'Z') && bytes[1] == 'W' &&
           bytes[2] == 'S';
}

// Compression::None leaves the switch and ends at "FWS", as does any value the switch does not
// name.
QString compressionName(Compression compression) {
    switch (compression) {
    case Compression::Zlib:
        return QStringLiteral("CWS");
    case Compression::Lzma:
        return QStringLiteral("ZWS");
    case Compression::None:
        break;
    }
    return QStringLiteral("FWS");
}

namespace {

// The header's fields, and the body inflated; false (the reason in problem) when nothing can be read.
bool readBody(const QByteArray& file, qint64 maxInflated, SwfFile& swf, QByteArray& body, bool& damaged) {
    // The header is 8 bytes: three signature bytes, the version and a 32-bit length.
    if (file.size() < 8 || !looksLikeMovie(file)) {
        swf.problem = QCoreApplication::translate("MovieReader", "not a Flash movie");
        return false;
    }
    ByteReader header(file);
    // The first signature byte alone decides the compression; the "WS" after it was already
    // checked by looksLikeMovie.
    const char signature = static_cast<char>(header.u8());
    header.skip(2);
    swf.version = header.u8();
    swf.declaredLength = header.u32();
    swf.compression = signature == 'C'   ? Compression::Zlib
                      : signature == 'Z' ? Compression::Lzma
                                         : Compression::None;
    // The declared length includes the 8 header bytes, so a smaller value would make the body
    // length negative.
    if (swf.declaredLength < 8) {
        swf.problem = QCoreApplication::translate("MovieReader",
                                                  "damaged: the header gives a length shorter than itself");
        return false;
    }
    // A declared length of 1,048,584 gives a body of 1,048,576 bytes.
    const qint64 wanted = qint64(swf.declaredLength) - 8;
    // The limit is checked before anything is inflated, so an oversized claim costs no memory.
    // With the default 128 MiB limit, a header declaring a 200 MiB body is refused as "200 MB";
    // the division drops any remainder.
    if (wanted > maxInflated) {
        swf.problem = QCoreApplication::translate("MovieReader",
                                                  "too large: %1 MB uncompressed (at most %2 MB are read)")
                          .arg(wanted / (qint64(1024) * 1024))
                          .arg(maxInflated / (qint64(1024) * 1024));
        return false;
    }
    damaged = false;
    switch (swf.compression) {
    case Compression::None:
        // An uncompressed body is copied as it stands. A file shorter than its declared length is
        // damaged, and one that is longer is cut at that length.
        body = file.mid(8, static_cast<qsizetype>(wanted));
        damaged = body.size() < wanted;
        break;
    case Compression::Zlib:
        body = inflateZlib(file.constData() + 8, file.size() - 8, wanted, damaged);
        break;
    case Compression::Lzma:
        // After the length: the compressed length (which players do not rely on), then the LZMA data.
        body = file.size() >= 12 ? inflateLzma(file.constData() + 12, file.size() - 12, wanted, damaged)
                                 : QByteArray();
        // A "ZWS" file under 12 bytes has no LZMA data at all: its body is empty and counts as
        // damaged.
        damaged = damaged || file.size() < 12;
        break;
    }
    // True even when damaged, so callers keep the partial body and report the damage.
    return true;
}

// The 8 header bytes are added back so that both numbers are file lengths: a 600-byte body against
// a declared 1,008 reads "608 of 1008".
QString damagedProblem(qsizetype bodySize, quint32 declaredLength) {
    return QCoreApplication::translate(
               "MovieReader",
               "damaged: the file ends early or its compressed data is broken (%1 of %2 bytes read)")
        .arg(bodySize + 8)
        .arg(declaredLength);
}

} // namespace

QByteArray movieBody(const QByteArray& file, qint64 maxInflated, QString& problem) {
    SwfFile swf;
    QByteArray body;
    bool damaged = false;
    if (!readBody(file, maxInflated, swf, body, damaged)) {
        problem = swf.problem;
        return {};
    }
    // problem is assigned on every path, so a caller's earlier text never survives.
    problem = damaged ? damagedProblem(body.size(), swf.declaredLength) : QString();
    return body;
}

QByteArray plainMovie(char version, const QByteArray& body) {
    // The length covers the body plus the 8 header bytes. A body of 1,000 bytes gives 1,008,
    // written as F0 03 00 00.
    const auto length = static_cast<quint32>(body.size() + 8);
    QByteArray out;
    out.reserve(body.size() + 8);
    out.append("FWS", 3).append(version);
    for (int shift = 0; shift < 32; shift += 8) {
        out.append(static_cast<char>((length >> shift) & 0xff));
    }
    out.append(body);
    return out;
}

QByteArray uncompressedMovie(const QByteArray& file, qint64 maxInflated, QString& problem) {
    const QByteArray body = movieBody(file, maxInflated, problem);
    // file[3] is the version byte. It is read only when the body is non-empty, which means
    // readBody accepted a file of at least 8 bytes. An intact movie that declares a length of 8
    // has an empty body, so it also gives an empty result.
    return body.isEmpty() ? QByteArray() : plainMovie(file[3], body);
}

SwfFile readSwf(const QByteArray& file, qint64 maxInflated) {
    SwfFile swf;
    QByteArray body;
    bool damaged = false;
    if (!readBody(file, maxInflated, swf, body, damaged)) {
        return swf;
    }
    ByteReader reader(body);
    // The stage is given in twips, 20 to a pixel, and the integer division drops any remainder:
    // 11,000 twips is 550 pixels.
    const auto [width, height] = reader.rect();
    swf.stageWidth = width / 20;
    swf.stageHeight = height / 20;
    const std::uint16_t rate = reader.u16();
    // The frame rate is 8.8 fixed point: the high byte is whole frames and the low byte 256ths, so
    // 0x1E80 gives 30.5.
    swf.frameRate = (rate >> 8) + (rate & 0xFF) / 256.0;
    swf.frameCount = reader.u16();
    // One check after all the header reads. A body too short for the rectangle, rate and count
    // leaves tags empty and sets a problem.
    if (reader.overrun()) {
        swf.problem = QCoreApplication::translate("MovieReader", "damaged: the movie ends inside its header");
        return swf;
    }
    swf.tags = body.mid(reader.position());
    // The damage problem is set after tags is filled, so a partial movie's tags can still be used.
    if (damaged) {
        swf.problem = damagedProblem(body.size(), swf.declaredLength);
    }
    return swf;
}

} // namespace movie
