// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/CodePage.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

TEST(CodePage, HangulIsTwoBytesPerSyllableAndRoundTrips) {
    const QString text = QStringLiteral("가A한글");
    const QByteArray narrow = codepage::toNarrow(text);
    EXPECT_EQ(narrow, QByteArray("\xB0\xA1"
                                 "A"
                                 "\xC7\xD1\xB1\xDB"));
    EXPECT_EQ(codepage::fromNarrow(narrow), text);
}

TEST(CodePage, CharactersTheCodePageLacksBecomeQuestionMarks) {
    struct Case {
        QString text;
        QByteArray narrow;
    };
    const Case cases[] = {
        {QStringLiteral("a\u0401b"), "a\xAC\xA7"
                                     "b"},                    // Cyrillic is in the code page
        {QStringLiteral("x\u0E01y"), "x?y"},                  // Thai is not
        {QString::fromUtf16(u"\U0001F600!"), "?!"},           // one '?' for a whole surrogate pair
        {QString(QChar(0xD800)) + QStringLiteral("z"), "?z"}, // a lone surrogate
        {QString(), QByteArray()},
        {QString(QChar(0)) + QStringLiteral("a"), QByteArray("\0a", 2)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(codepage::toNarrow(c.text), c.narrow) << c.text.toStdString();
    }
}

TEST(CodePage, InvalidBytesDecodeToQuestionMarks) {
    EXPECT_EQ(codepage::fromNarrow(QByteArray("a\xB0")), QStringLiteral("a?")); // truncated pair at the end
    EXPECT_EQ(codepage::fromNarrow(QByteArray("\xFF"
                                              "b")),
              QStringLiteral("?b")); // no such lead byte
}

// A conversion keeps its descriptor between calls: threads converting at once, and conversions after one
// that ended in the middle of a character, must not see each other's state.
TEST(CodePage, ConversionsOnSeveralThreadsAndAfterTruncatedInputStayApart) {
    const QString text = QStringLiteral("가A한글\u0E01");
    const QByteArray narrow("\xB0\xA1"
                            "A"
                            "\xC7\xD1\xB1\xDB?");
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                wrong += codepage::fromNarrow(QByteArray("\xC7")) != QStringLiteral("?");
                wrong += codepage::toNarrow(text) != narrow;
                wrong += codepage::fromNarrow(narrow) != QStringLiteral("가A한글?");
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}
