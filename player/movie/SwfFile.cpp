// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/movie/SwfFile.h"

#include "player/movie/ByteReader.h"

#include <QCoreApplication>
#include <lzma.h>
#include <zlib.h>

namespace movie {

namespace {

// Inflates a zlib stream into at most wanted bytes; the answer is shorter when the stream ends early or
// is damaged, and then damaged is set.
QByteArray inflateZlib(const char* data, qsizetype size, qint64 wanted, bool& damaged) {
    QByteArray out(static_cast<qsizetype>(wanted), Qt::Uninitialized);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        damaged = true;
        return {};
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = static_cast<uInt>(std::min<qsizetype>(size, 0x7FFFFFFF));
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int result = Z_OK;
    while (result == Z_OK && z.avail_out > 0) {
        result = inflate(&z, Z_NO_FLUSH);
    }
    const qsizetype produced = out.size() - static_cast<qsizetype>(z.avail_out);
    damaged = z.avail_out > 0 || (result != Z_OK && result != Z_STREAM_END);
    inflateEnd(&z);
    out.truncate(produced);
    return out;
}

// The LZMA body of a "ZWS" movie: 5 bytes of coder properties and the raw stream, which the ".lzma"
// decoder reads once the known size stands after the properties.
QByteArray inflateLzma(const char* data, qsizetype size, qint64 wanted, bool& damaged) {
    if (size < 5) {
        damaged = true;
        return {};
    }
    QByteArray stream(data, 5);
    for (int i = 0; i < 8; ++i) {
        stream.append(static_cast<char>((static_cast<quint64>(wanted) >> (8 * i)) & 0xFF));
    }
    stream.append(data + 5, size - 5);
    QByteArray out(static_cast<qsizetype>(wanted), Qt::Uninitialized);
    lzma_stream z = LZMA_STREAM_INIT;
    // The dictionary a hostile header asks for is bounded like the body.
    if (lzma_alone_decoder(&z, std::uint64_t{256} * 1024 * 1024) != LZMA_OK) {
        damaged = true;
        return {};
    }
    z.next_in = reinterpret_cast<const uint8_t*>(stream.constData());
    z.avail_in = static_cast<size_t>(stream.size());
    z.next_out = reinterpret_cast<uint8_t*>(out.data());
    z.avail_out = static_cast<size_t>(out.size());
    lzma_ret result = LZMA_OK;
    while (result == LZMA_OK && z.avail_out > 0) {
        result = lzma_code(&z, LZMA_FINISH);
    }
    const qsizetype produced = out.size() - static_cast<qsizetype>(z.avail_out);
    damaged = z.avail_out > 0 || (result != LZMA_OK && result != LZMA_STREAM_END);
    lzma_end(&z);
    out.truncate(produced);
    return out;
}

} // namespace

bool looksLikeMovie(const QByteArray& bytes) {
    return bytes.size() >= 3 && (bytes[0] == 'F' || bytes[0] == 'C' || bytes[0] == 'Z') && bytes[1] == 'W' &&
           bytes[2] == 'S';
}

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

SwfFile readSwf(const QByteArray& file, qint64 maxInflated) {
    SwfFile swf;
    if (file.size() < 8 || !looksLikeMovie(file)) {
        swf.problem = QCoreApplication::translate("MovieReader", "not a Flash movie");
        return swf;
    }
    ByteReader header(file);
    const char signature = static_cast<char>(header.u8());
    header.skip(2);
    swf.version = header.u8();
    swf.declaredLength = header.u32();
    swf.compression = signature == 'C'   ? Compression::Zlib
                      : signature == 'Z' ? Compression::Lzma
                                         : Compression::None;
    if (swf.declaredLength < 8) {
        swf.problem = QCoreApplication::translate("MovieReader",
                                                  "damaged: the header gives a length shorter than itself");
        return swf;
    }
    const qint64 wanted = qint64(swf.declaredLength) - 8;
    if (wanted > maxInflated) {
        swf.problem = QCoreApplication::translate("MovieReader",
                                                  "too large: %1 MB uncompressed (at most %2 MB are read)")
                          .arg(wanted / (qint64(1024) * 1024))
                          .arg(maxInflated / (qint64(1024) * 1024));
        return swf;
    }
    QByteArray body;
    bool damaged = false;
    switch (swf.compression) {
    case Compression::None:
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
        damaged = damaged || file.size() < 12;
        break;
    }
    ByteReader reader(body);
    const auto [width, height] = reader.rect();
    swf.stageWidth = width / 20;
    swf.stageHeight = height / 20;
    const std::uint16_t rate = reader.u16();
    swf.frameRate = (rate >> 8) + (rate & 0xFF) / 256.0;
    swf.frameCount = reader.u16();
    if (reader.overrun()) {
        swf.problem = QCoreApplication::translate("MovieReader", "damaged: the movie ends inside its header");
        return swf;
    }
    swf.tags = body.mid(reader.position());
    if (damaged) {
        swf.problem =
            QCoreApplication::translate(
                "MovieReader",
                "damaged: the file ends early or its compressed data is broken (%1 of %2 bytes read)")
                .arg(body.size() + 8)
                .arg(swf.declaredLength);
    }
    return swf;
}

} // namespace movie
