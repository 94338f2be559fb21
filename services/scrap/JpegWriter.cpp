// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/scrap/JpegWriter.h"

#include "core/DurableFile.h"
#include "core/QorvError.h"

#include <csetjmp>
#include <cstdio>
#include <new>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace {

// libjpeg's default error handler calls exit(); this one jumps back to encode() with the message.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// The library calls this on a fatal error. The message is formatted into the ErrorManager, which
// shares its address with pub (its first member). Control then jumps to the setjmp in encode(),
// which throws the message.
void errorExit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings and trace messages are dropped rather than printed to stderr.
void silentOutput(j_common_ptr) {}

// Collects the compressed bytes in a growing QByteArray.
struct ByteArrayDestination {
    jpeg_destination_mgr pub;
    QByteArray* out;
};

constexpr qsizetype initialOutput = qsizetype{64} * 1024;

// The first buffer is 64 KiB. ERREXIT is called after the catch block, so the longjmp never leaves
// a handler with an exception still active.
void initDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<ByteArrayDestination*>(cinfo->dest);
    bool grown = true;
    try {
        dest->out->resize(initialOutput);
    } catch (const std::bad_alloc&) {
        grown = false;
    }
    if (!grown) {
        ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    }
    dest->pub.next_output_byte = reinterpret_cast<JOCTET*>(dest->out->data());
    dest->pub.free_in_buffer = static_cast<size_t>(dest->out->size());
}

// The library calls this only when free_in_buffer has reached zero, so the whole array is filled
// and used equals its size. The array doubles and writing resumes at the old end: 65536 full bytes
// grow to 131072 with 65536 free.
boolean emptyOutputBuffer(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<ByteArrayDestination*>(cinfo->dest);
    const qsizetype used = dest->out->size();
    bool grown = true;
    try {
        dest->out->resize(used * 2);
    } catch (const std::bad_alloc&) {
        grown = false;
    }
    if (!grown) {
        ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    }
    dest->pub.next_output_byte = reinterpret_cast<JOCTET*>(dest->out->data() + used);
    dest->pub.free_in_buffer = static_cast<size_t>(dest->out->size() - used);
    return TRUE;
}

void termDestination(j_compress_ptr cinfo) {
    auto* dest = reinterpret_cast<ByteArrayDestination*>(cinfo->dest);
    // Cuts off the unused tail, leaving exactly the compressed bytes.
    dest->out->resize(dest->out->size() - static_cast<qsizetype>(dest->pub.free_in_buffer));
}

// Everything the compression touches lives here and is made before the jump point, so a jump back from
// the library skips no destructor.
struct Compression {
    jpeg_compress_struct cinfo{};
    ErrorManager err{};
    ByteArrayDestination dest{};
    QByteArray out;
    std::vector<unsigned char> row;
    // Volatile because it changes after setjmp and is read by the destructor after a longjmp, when
    // a plain local's value would be indeterminate.
    volatile bool created = false;

    ~Compression() {
        if (created) {
            jpeg_destroy_compress(&cinfo);
        }
    }
};

// Only trivially destructible locals here: a library failure jumps out of this frame.
void startCompression(Compression& c, int width, int height, int quality) {
    jpeg_create_compress(&c.cinfo);
    c.created = true;
    c.dest.pub.init_destination = initDestination;
    c.dest.pub.empty_output_buffer = emptyOutputBuffer;
    c.dest.pub.term_destination = termDestination;
    c.dest.out = &c.out;
    c.cinfo.dest = &c.dest.pub;
    c.cinfo.image_width = static_cast<JDIMENSION>(width);
    c.cinfo.image_height = static_cast<JDIMENSION>(height);
    c.cinfo.input_components = 3;
    c.cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c.cinfo);
    // TRUE limits the quantization table entries to 8 bits, as baseline output needs.
    jpeg_set_quality(&c.cinfo, quality, TRUE);
    jpeg_start_compress(&c.cinfo, TRUE);
}

void writeRow(Compression& c) {
    JSAMPROW rows[1] = {c.row.data()};
    jpeg_write_scanlines(&c.cinfo, rows, 1);
}

} // namespace

QByteArray JpegWriter::encode(int width, int height, int quality, const RowSource& rows) {
    if (width <= 0 || height <= 0) {
        throw QorvError(QStringLiteral("A JPEG picture cannot be %1 x %2 pixels.").arg(width).arg(height));
    }
    Compression c;
    c.cinfo.err = jpeg_std_error(&c.err.pub);
    c.err.pub.error_exit = errorExit;
    c.err.pub.output_message = silentOutput;
    // Reached a second time only through errorExit; the throw unwinds c, whose destructor releases
    // the library's state.
    if (setjmp(c.err.jump) != 0) {
        throw QorvError(QStringLiteral("The JPEG picture could not be made: %1")
                            .arg(QString::fromLocal8Bit(c.err.message)));
    }
    // The library checks the size before the row buffer is made from it.
    startCompression(c, width, height, quality);
    c.row.resize(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        // An exception from rows leaves encode normally, also releasing the library's state
        // through c's destructor.
        rows(y, c.row.data());
        writeRow(c);
    }
    // Flushes the last data and calls termDestination, which trims out to its final size.
    jpeg_finish_compress(&c.cinfo);
    return std::move(c.out);
}

void JpegWriter::save(const QString& path, const QByteArray& jpeg) {
    DurableFile file(path);
    if (!file.open()) {
        throw QorvError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, file.errorString()));
    }
    // A failed write and a failed commit give the same message with the file's own error text.
    if (!file.write(jpeg) || !file.commit()) {
        throw QorvError(QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString()));
    }
}
