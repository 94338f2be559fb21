// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/scrap/CommaItems.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// One splitter case: the input text and the items it must yield. The name is streamed with each
// failed expectation so the failing case can be identified.
struct SplitCase {
    const char* name;
    QString text;
    QStringList items;
};

// Wraps the QString's UTF-16 units in a view without copying, then calls next() until it returns
// false. Each item is copied into a QString. The view points into text, so text must stay alive
// while items is in use.
QStringList splitUtf16(const QString& text) {
    CommaItems<char16_t> items(std::u16string_view(QStringView(text).utf16(), size_t(text.size())));
    QStringList out;
    std::u16string_view item;
    while (items.next(item)) {
        out << QString::fromUtf16(item.data(), qsizetype(item.size()));
    }
    return out;
}

// Narrows the text to one byte per unit before splitting with the char version. Each byte is read
// back with fromLatin1, so every byte becomes exactly one character again.
QStringList splitNarrowed(const QString& text) {
    QByteArray bytes;
    appendNarrowed(bytes, text);
    CommaItems<char> items(std::string_view(bytes.constData(), size_t(bytes.size())));
    QStringList out;
    std::string_view item;
    while (items.next(item)) {
        out << QString::fromLatin1(item.data(), qsizetype(item.size()));
    }
    return out;
}

QStringList narrowedItems(const QStringList& items) {
    QStringList out;
    for (const QString& item : items) {
        QByteArray bytes;
        appendNarrowed(bytes, item);
        out << QString::fromLatin1(bytes);
    }
    return out;
}

// Outside quotes, blanks and control characters end an item, but NUL does not. A final comma gives
// a trailing empty item only when nothing follows it: "a," gives two items, while "a, " gives one.
// A quote opens quoting only at the start of an item. Inside quotes, a doubled quote stands for
// one quote. An unclosed quote takes everything up to the end of the text.
const SplitCase splitCases[] = {
    {"empty text", QString(), {}},
    {"only blanks", QStringLiteral(" \t\r\n "), {}},
    {"plain", QStringLiteral("a,b,c"), {"a", "b", "c"}},
    {"leading comma", QStringLiteral(",a"), {"", "a"}},
    {"lone comma", QStringLiteral(","), {"", ""}},
    {"two commas", QStringLiteral("a,,b"), {"a", "", "b"}},
    {"trailing comma", QStringLiteral("a,"), {"a", ""}},
    {"comma then blanks at the end", QStringLiteral("a, "), {"a"}},
    {"blanks around items", QStringLiteral("  a , b  "), {"a", "b"}},
    {"blank ends an item", QStringLiteral("a b"), {"a", "b"}},
    {"control characters end items",
     QStringLiteral("a\tb\nc\x01"
                    "d"),
     {"a", "b", "c", "d"}},
    {"quoted comma", QStringLiteral("\"a,b\",c"), {"a,b", "c"}},
    {"quoted blanks kept", QStringLiteral("\" a b \""), {" a b "}},
    {"doubled quote", QStringLiteral("\"say \"\"hi\"\"\",x"), {"say \"hi\"", "x"}},
    {"quote at the end of a quoted item", QStringLiteral("\"a\"\"\""), {"a\""}},
    {"empty quoted item", QStringLiteral("\"\",a"), {"", "a"}},
    {"text right after the closing quote", QStringLiteral("\"ab\"cd"), {"ab", "cd"}},
    {"unclosed quote runs to the end", QStringLiteral("\"ab,cd"), {"ab,cd"}},
    {"quote inside an item is plain", QStringLiteral("a\"b,c"), {"a\"b", "c"}},
    {"NUL is an ordinary character", QString::fromUtf16(u"x\0y,z", 5), {QString::fromUtf16(u"x\0y", 3), "z"}},
    {"non-ASCII", QStringLiteral("가나,다"), {"가나", "다"}},
    {"lone surrogate", QString::fromUtf16(u"\xD800,a", 3), {QString::fromUtf16(u"\xD800", 1), "a"}},
};

TEST(CommaItems, SplitsAsTheMoviesWriteLists) {
    for (const SplitCase& c : splitCases) {
        EXPECT_EQ(splitUtf16(c.text), c.items) << c.name;
    }
}

// The pixel text is kept narrowed; it must split into the same items, each narrowed.
TEST(CommaItems, NarrowedTextSplitsTheSame) {
    // Narrowing before splitting must not move any item boundary. Commas, quotes and blanks are
    // below 256 and survive narrowing unchanged, while every other unit turns into '?'.
    for (const SplitCase& c : splitCases) {
        EXPECT_EQ(splitNarrowed(c.text), narrowedItems(c.items)) << c.name;
    }
}

} // namespace

namespace {

// Long enough for the sixteen-at-a-time path and its tail; the units around each boundary of the mapping.
TEST(CommaItems, NarrowingKeepsLatin1AndMarksTheRest) {
    // Sixteen units, copied three times, make 48 units; the four units of "tail" are left over
    // past the last full group of sixteen.
    const char16_t units[] = {0x0000, 0x0001, 0x002C, 0x0041, 0x007F, 0x0080, 0x00FF, 0x0100,
                              0x01FF, 0x7FFF, 0x8000, 0xAC00, 0xD800, 0xDFFF, 0xFFFF, 0x0022};
    QString text;
    // Both the buffer and the expected bytes start with "prefix", so appendNarrowed must append
    // rather than replace.
    QByteArray expected("prefix");
    for (int copy = 0; copy < 3; ++copy) {
        for (char16_t u : units) {
            text += QChar(u);
            // A unit below 256 is kept as that byte, and anything else becomes '?'. So 0x00FF
            // stays 0xFF, 0x0100 becomes '?', and 0x0000 stays a NUL byte.
            expected += u < 256 ? char(u) : '?';
        }
    }
    text += QStringLiteral("tail");
    expected += "tail";
    QByteArray buffer("prefix");
    appendNarrowed(buffer, text);
    EXPECT_EQ(buffer, expected);
}

} // namespace
