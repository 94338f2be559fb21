// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/scrap/ScrapPainter.h"

#include "core/DebugOutput.h"
#include "core/QorvError.h"

#include <array>
#include <cstring>

namespace {

// Every byte that is not a hexadecimal digit maps to -1; both letter cases map to 10 to 15.
constexpr std::array<signed char, 256> makeHexTable() {
    std::array<signed char, 256> table{};
    for (auto& v : table) {
        v = -1;
    }
    for (int c = '0'; c <= '9'; ++c) {
        table[c] = static_cast<signed char>(c - '0');
    }
    for (int c = 'a'; c <= 'f'; ++c) {
        table[c] = static_cast<signed char>(c - 'a' + 10);
        table[c - 'a' + 'A'] = static_cast<signed char>(c - 'a' + 10);
    }
    return table;
}

constexpr std::array<signed char, 256> hexTable = makeHexTable();

int hexDigit(char c) {
    return hexTable[static_cast<unsigned char>(c)];
}

// Blanks and control characters, NUL included, as trimmed around a colour.
bool isTrimmed(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

std::string_view trimmed(std::string_view item) {
    while (!item.empty() && isTrimmed(item.front())) {
        item.remove_prefix(1);
    }
    while (!item.empty() && isTrimmed(item.back())) {
        item.remove_suffix(1);
    }
    return item;
}

// Characters below 32 are shown as '?' so the message stays on one line; index is the pixel's
// position counted from 0.
[[noreturn]] void notAColour(std::string_view item, qint64 index) {
    QString shown = QString::fromLatin1(item.data(), static_cast<qsizetype>(item.size()));
    for (QChar& c : shown) {
        if (c.unicode() < 32) {
            c = QLatin1Char('?');
        }
    }
    throw QorvError(
        QStringLiteral("Scrap pixel %1: '%2' is not a hexadecimal RRGGBB colour.").arg(index).arg(shown));
}

} // namespace

ScrapPainter::ScrapPainter(std::string_view pixelText, int width, DebugOutput& debug)
    : items_(pixelText), width_(width), debug_(debug) {
    // A leading comma, after blanks, is the chunks' separator: for ",FF0000,00FF00" the first
    // next() returns the empty item and painting starts at FF0000.
    size_t first = 0;
    while (first < pixelText.size() && CommaItems<char>::isBlank(pixelText[first])) {
        ++first;
    }
    if (first < pixelText.size() && pixelText[first] == ',') {
        std::string_view separator;
        items_.next(separator);
    }
}

namespace {

// Six hexadecimal digits to R, G, B; false when one is not a digit.
bool decodeColour(const char* six, unsigned char* rgb) {
    const int d0 = hexDigit(six[0]), d1 = hexDigit(six[1]), d2 = hexDigit(six[2]);
    const int d3 = hexDigit(six[3]), d4 = hexDigit(six[4]), d5 = hexDigit(six[5]);
    // A non-digit is -1, so one test covers all six.
    if ((d0 | d1 | d2 | d3 | d4 | d5) < 0) {
        return false;
    }
    // For example "1A2B3C" gives 1*16+10 = 26, then 43, then 60.
    rgb[0] = static_cast<unsigned char>(d0 * 16 + d1);
    rgb[1] = static_cast<unsigned char>(d2 * 16 + d3);
    rgb[2] = static_cast<unsigned char>(d4 * 16 + d5);
    return true;
}

} // namespace

bool ScrapPainter::paintItem(unsigned char* rgb) {
    if (exhausted_) {
        return false;
    }
    const char* six = items_.nextSix();
    // The fast path is a six-character item followed by a comma that decodes. When nextSix matched
    // but decoding failed, the same six characters are checked again below and throw as a
    // non-colour. Only when nextSix found no match does next() read a general item.
    if (!six || !decodeColour(six, rgb)) {
        std::string_view item = six ? std::string_view(six, 6) : std::string_view();
        if (!six && !items_.next(item)) {
            exhausted_ = true;
            return false;
        }
        item = trimmed(item);
        // After trimming, " FF00 " is four characters and paints black; six characters that are
        // not all hexadecimal digits throw.
        if (item.size() != 6) {
            rgb[0] = rgb[1] = rgb[2] = 0;
        } else if (!decodeColour(item.data(), rgb)) {
            notAColour(item, index_);
        }
    }
    // The counter starts at 1, so indices 0, 10000, 20000 and so on are logged.
    if (--untilDebugLine_ == 0) {
        debug_.line(QString::number(index_));
        untilDebugLine_ = debugLineEvery;
    }
    ++index_;
    return true;
}

void ScrapPainter::paintRow(unsigned char* rgb) {
    const size_t bytes = static_cast<size_t>(width_) * 3;
    // 0xFF in every byte is white; paintItem overwrites only the pixels it has items for.
    std::memset(rgb, 0xFF, bytes);
    for (size_t x = 0; x < bytes && !exhausted_; x += 3) {
        paintItem(rgb + x);
    }
}

void ScrapPainter::finish() {
    unsigned char scratch[3];
    // Each remaining item is decoded into scratch just for its check, until next() finds none.
    while (paintItem(scratch)) {
    }
}
