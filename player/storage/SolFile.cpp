// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/storage/SolFile.h"

#include <cstdint>
#include <cstring>

namespace solfile {

namespace {

// Values nest at most this deep; deeper files are taken as damaged rather than walked further.
constexpr int kMaxDepth = 256;

class Reader {
public:
    explicit Reader(const QByteArray& bytes) : data_(bytes.constData()), size_(bytes.size()) {}

    bool skip(qint64 count) {
        if (count < 0 || count > size_ - pos_) {
            return false;
        }
        pos_ += count;
        return true;
    }
    bool u8(std::uint8_t& value) {
        if (pos_ >= size_) {
            return false;
        }
        value = static_cast<std::uint8_t>(data_[pos_++]);
        return true;
    }
    bool u16(std::uint32_t& value) {
        std::uint8_t hi = 0;
        std::uint8_t lo = 0;
        if (!u8(hi) || !u8(lo)) {
            return false;
        }
        value = (std::uint32_t{hi} << 8) | lo;
        return true;
    }
    bool u32(std::uint32_t& value) {
        std::uint32_t hi = 0;
        std::uint32_t lo = 0;
        if (!u16(hi) || !u16(lo)) {
            return false;
        }
        value = (hi << 16) | lo;
        return true;
    }
    bool bytes(const char* expected, qint64 count) {
        if (count > size_ - pos_ || std::memcmp(data_ + pos_, expected, static_cast<size_t>(count)) != 0) {
            return false;
        }
        pos_ += count;
        return true;
    }
    bool atEnd() const { return pos_ == size_; }

    // A name with its 16-bit length, as members and object keys are written.
    bool shortString() {
        std::uint32_t length = 0;
        return u16(length) && skip(length);
    }

    // Keys and values up to the object-end marker (an empty key, then 0x09).
    bool properties(int depth) {
        for (;;) {
            std::uint32_t length = 0;
            if (!u16(length)) {
                return false;
            }
            if (length == 0) {
                std::uint8_t marker = 0;
                return u8(marker) && marker == 0x09;
            }
            if (!skip(length) || !value(depth)) {
                return false;
            }
        }
    }

    bool value(int depth) {
        if (depth > kMaxDepth) {
            return false;
        }
        std::uint8_t marker = 0;
        if (!u8(marker)) {
            return false;
        }
        std::uint32_t count = 0;
        switch (marker) {
        case 0x00: // number
            return skip(8);
        case 0x01: // boolean
            return skip(1);
        case 0x02: // string
            return shortString();
        case 0x03: // object
            return properties(depth + 1);
        case 0x05: // null
        case 0x06: // undefined
        case 0x0D: // unsupported
            return true;
        case 0x07: // reference to an earlier object
            return skip(2);
        case 0x08: // ECMA array: a count the readers ignore, then properties
            return skip(4) && properties(depth + 1);
        case 0x0A: // strict array
            if (!u32(count)) {
                return false;
            }
            // Each value takes at least one byte, so a count past the end fails at the end.
            for (std::uint32_t i = 0; i < count; ++i) {
                if (!value(depth + 1)) {
                    return false;
                }
            }
            return true;
        case 0x0B: // date: milliseconds, then a time zone nobody reads
            return skip(10);
        case 0x0C: // long string
        case 0x0F: // XML document
            return u32(count) && skip(count);
        case 0x10: // typed object: its class name, then properties
            return shortString() && properties(depth + 1);
        default: // movie clip, record set, an AMF3 switch, or no marker at all
            return false;
        }
    }

private:
    const char* data_;
    qint64 size_;
    qint64 pos_ = 0;
};

} // namespace

bool isWellFormed(const QByteArray& bytes) {
    Reader reader(bytes);
    std::uint32_t length = 0;
    std::uint32_t version = 0;
    if (!reader.bytes("\x00\xBF", 2) || !reader.u32(length) || qint64(length) != bytes.size() - 6 ||
        !reader.bytes("TCSO\x00\x04\x00\x00\x00\x00", 10) || !reader.shortString() || !reader.u32(version)) {
        return false;
    }
    if (version == 3) {
        return true;
    }
    if (version != 0) {
        return false;
    }
    while (!reader.atEnd()) {
        std::uint8_t padding = 0;
        if (!reader.shortString() || !reader.value(0) || !reader.u8(padding) || padding != 0) {
            return false;
        }
    }
    return true;
}

} // namespace solfile
