// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Platform.h"
#include "player/page/PlayerWebProfile.h"

#include <QApplication>
#include <cstring>
#include <gtest/gtest.h>

// The player needs a real application with a display; listing the tests needs neither.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) {
            return RUN_ALL_TESTS();
        }
    }
    PlayerWebProfile::prepareApplication(platform::hasGraphicsCard());
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
