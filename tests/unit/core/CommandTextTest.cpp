// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/CommandText.h"

#include <gtest/gtest.h>

TEST(CommandText, SubCommandSplitsAtTheFirstSeparator) {
    struct Case {
        QString args, name, parameters;
    };
    // The name is everything before the first "@@@", and the parameters are everything after it.
    // "@@@@" gives "" and "@"; with no separator the whole text is the name.
    const Case cases[] = {
        {"function_saveTextFile@@@note@@@a.txt", "function_saveTextFile", "note@@@a.txt"},
        {"function_full", "function_full", ""},
        {"function_full@@@", "function_full", ""},
        {"@@@x", "", "x"},
        {"@@@@", "", "@"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const auto sub = commandtext::subCommand(c.args);
        EXPECT_EQ(sub.name, c.name) << c.args.toStdString();
        EXPECT_EQ(sub.parameters, c.parameters) << c.args.toStdString();
    }
}

TEST(CommandText, SplitReportsWhetherTheSeparatorWasThere) {
    // found tells "abc" from "abc@@@", which have the same empty remainder. Each slash becomes one
    // backslash, so "//" gives two.
    EXPECT_FALSE(commandtext::splitAtFirst("abc").found);
    EXPECT_TRUE(commandtext::splitAtFirst("abc@@@").found);
    EXPECT_EQ(commandtext::slashesToBackslashes("a/b//c"), QStringLiteral("a\\b\\\\c"));
}
