// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/IntegerText.h"
#include "core/QorvError.h"

#include <gtest/gtest.h>

TEST(IntegerText, IntegerSpellings) {
    // Accepted: an optional sign, leading spaces, decimal digits, and hex after "$", "0x" or "0X".
    // A decimal beyond int range fails, yet "$FFFFFFFF" wraps to -1. The spelling -2147483647 - 1
    // is needed because 2147483648 does not fit an int literal.
    const std::pair<QString, std::optional<int>> cases[] = {
        {"1024", 1024},
        {"-20", -20},
        {"+7", 7},
        {"  42", 42},
        {"$1F", 31},
        {"0x10", 16},
        {"0XfF", 255},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"$FFFFFFFF", -1},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"12 ", std::nullopt},
        {"1x", std::nullopt},
        {"-", std::nullopt},
        {"0x", std::nullopt},
        {"1.5", std::nullopt},
        {"١٢", std::nullopt},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(integertext::toInt(text), value) << text.toStdString();
    }
    // The other two forms: toIntOrThrow raises QorvError on text it cannot read, and toIntOr
    // returns the default it is given.
    EXPECT_THROW(integertext::toIntOrThrow("abc"), QorvError);
    EXPECT_EQ(integertext::toIntOr("abc", 1024), 1024);
}
