// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// Reads the little-endian fields of a movie's bytes, and bit fields where the format packs them. A read
// past the end gives zeros and marks the reader as overrun, so a damaged movie is read to its end without
// a check at every field; the caller asks overrun() once.
namespace movie {

class ByteReader {
public:
    ByteReader(const char* data, qsizetype size) : data_(data), size_(size) {}
    explicit ByteReader(const QByteArray& bytes) : ByteReader(bytes.constData(), bytes.size()) {}

    qsizetype position() const { return pos_; }
    qsizetype size() const { return size_; }
    qsizetype left() const { return pos_ < size_ ? size_ - pos_ : 0; }
    bool atEnd() const { return pos_ >= size_; }
    bool overrun() const { return overrun_; }
    const char* here() const { return data_ + std::min(pos_, size_); }

    std::uint8_t u8() {
        bits_ = 0;
        if (pos_ >= size_) {
            overrun_ = true;
            return 0;
        }
        return static_cast<std::uint8_t>(data_[pos_++]);
    }
    std::uint16_t u16() { return static_cast<std::uint16_t>(u8() | (u8() << 8)); }
    std::uint32_t u32() {
        const std::uint32_t low = u16();
        return low | (std::uint32_t{u16()} << 16);
    }
    // ABC's variable-length unsigned integer: seven bits a byte, at most five bytes.
    std::uint32_t u30() {
        std::uint32_t value = 0;
        for (int shift = 0; shift < 35; shift += 7) {
            const std::uint8_t byte = u8();
            value |= std::uint32_t{byte & 0x7Fu} << shift;
            if ((byte & 0x80) == 0) {
                break;
            }
        }
        return value;
    }
    void skip(qsizetype count) {
        bits_ = 0;
        if (count < 0 || count > left()) {
            overrun_ = true;
            pos_ = size_;
            return;
        }
        pos_ += count;
    }
    // A zero-terminated string (UTF-8 from version 6 on; older movies' Latin-1 reads as the same bytes).
    QString string() {
        bits_ = 0;
        const qsizetype start = pos_;
        while (pos_ < size_ && data_[pos_] != '\0') {
            ++pos_;
        }
        if (pos_ >= size_) {
            overrun_ = true;
            return QString::fromUtf8(data_ + start, size_ - start);
        }
        return QString::fromUtf8(data_ + start, pos_++ - start);
    }
    QByteArray bytes(qsizetype count) {
        const qsizetype start = std::min(pos_, size_);
        skip(count);
        return QByteArray(data_ + start, std::min(count, size_ - start));
    }

    // Bit fields, most significant bit first; a byte read ends them.
    std::uint32_t ubits(int count) {
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (bits_ == 0) {
                current_ = pos_ < size_ ? static_cast<std::uint8_t>(data_[pos_]) : 0;
                if (pos_ >= size_) {
                    overrun_ = true;
                } else {
                    ++pos_;
                }
                bits_ = 8;
            }
            --bits_;
            value = (value << 1) | ((current_ >> bits_) & 1u);
        }
        return value;
    }
    std::int32_t sbits(int count) {
        const std::uint32_t value = ubits(count);
        if (count > 0 && count < 32 && (value & (1u << (count - 1))) != 0) {
            return static_cast<std::int32_t>(value | ~((1u << count) - 1));
        }
        return static_cast<std::int32_t>(value);
    }
    void alignToByte() { bits_ = 0; }

    // A RECT; answers its width and height.
    std::pair<std::int32_t, std::int32_t> rect() {
        const int n = static_cast<int>(ubits(5));
        const std::int32_t xMin = sbits(n), xMax = sbits(n), yMin = sbits(n), yMax = sbits(n);
        alignToByte();
        return {xMax - xMin, yMax - yMin};
    }
    void skipMatrix() {
        if (ubits(1) != 0) {
            const int n = static_cast<int>(ubits(5));
            ubits(2 * n);
        }
        if (ubits(1) != 0) {
            const int n = static_cast<int>(ubits(5));
            ubits(2 * n);
        }
        const int n = static_cast<int>(ubits(5));
        ubits(2 * n);
        alignToByte();
    }
    void skipColorTransform(bool withAlpha) {
        const bool add = ubits(1) != 0;
        const bool mult = ubits(1) != 0;
        const int n = static_cast<int>(ubits(4));
        const int fields = withAlpha ? 4 : 3;
        ubits(n * fields * ((add ? 1 : 0) + (mult ? 1 : 0)));
        alignToByte();
    }

private:
    const char* data_;
    qsizetype size_;
    qsizetype pos_ = 0;
    std::uint8_t current_ = 0;
    int bits_ = 0;
    bool overrun_ = false;
};

} // namespace movie
