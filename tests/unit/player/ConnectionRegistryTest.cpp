// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/localconnection/ConnectionRegistry.h"

#include <gtest/gtest.h>

using namespace localconnection;

// Names: one window's each; the owner may connect again (its close may still be on its way); others may
// not; a name is free once closed by its owner (only) or once the owner's movie has gone.
TEST(ConnectionRegistry, ANameBelongsToOneWindowUntilItIsClosedOrTheWindowEnds) {
    ConnectionRegistry book;
    const struct {
        const char* step;
        int window;
        const char* key;
        ConnectResult expected;
    } connects[] = {
        {"first", 1, "_main", ConnectResult::Connected},
        {"the owner again", 1, "_main", ConnectResult::Connected},
        {"another window", 2, "_main", ConnectResult::Taken},
        {"another name", 2, "localhost:quiz", ConnectResult::Connected},
    };
    for (const auto& one : connects) {
        EXPECT_EQ(book.connect(one.window, one.key), one.expected) << one.step;
    }
    book.close(2, "_main"); // not its name: nothing happens
    EXPECT_EQ(book.connect(3, "_main"), ConnectResult::Taken);
    book.close(1, "_main");
    EXPECT_EQ(book.connect(3, "_main"), ConnectResult::Connected);
    book.endWindow(2);
    EXPECT_EQ(book.connect(3, "localhost:quiz"), ConnectResult::Connected);
    EXPECT_EQ(book.names(), 2);
}

// A message goes to the window that has the name; the sender hears whether it was taken, once. A name
// nobody has fails at once; a receiver that goes away fails what it had not taken; a sender that goes
// away hears nothing, and an answer for another window's message changes nothing.
TEST(ConnectionRegistry, EachSendHearsOneStatus) {
    ConnectionRegistry book;
    ASSERT_EQ(book.connect(1, "_main"), ConnectResult::Connected);
    const ConnectionRegistry::Sent none = book.send(2, 7, "_nobody");
    ASSERT_FALSE(none.delivery);
    ASSERT_TRUE(none.status);
    EXPECT_EQ(none.status->sender, 2);
    EXPECT_EQ(none.status->send, 7);
    EXPECT_FALSE(none.status->delivered);

    const ConnectionRegistry::Sent first = book.send(2, 8, "_main");
    ASSERT_TRUE(first.delivery);
    EXPECT_EQ(first.delivery->receiver, 1);
    EXPECT_EQ(book.waiting(1), 1);
    EXPECT_FALSE(book.taken(3, first.delivery->message, true)); // not window 3's
    const auto status = book.taken(1, first.delivery->message, true);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->sender, 2);
    EXPECT_EQ(status->send, 8);
    EXPECT_TRUE(status->delivered);
    EXPECT_FALSE(book.taken(1, first.delivery->message, true)); // once
    EXPECT_EQ(book.waiting(1), 0);

    const ConnectionRegistry::Sent lost = book.send(2, 9, "_main");
    const ConnectionRegistry::Sent orphan = book.send(3, 1, "_main");
    book.endWindow(3);
    const std::vector<Status> failed = book.endWindow(1);
    ASSERT_EQ(failed.size(), 1U);
    EXPECT_EQ(failed.front().sender, 2);
    EXPECT_EQ(failed.front().send, 9);
    EXPECT_FALSE(failed.front().delivered);
    EXPECT_FALSE(book.taken(1, lost.delivery->message, true));
    EXPECT_FALSE(book.taken(1, orphan.delivery->message, true));
}

// A flooding book: at most kMaxNames names and kMaxWaiting messages waiting for one window; what is over
// fails, and a taken message makes room again.
TEST(ConnectionRegistry, AFloodingBookGetsErrorsNotMemory) {
    ConnectionRegistry book;
    for (int i = 0; i < kMaxNames; ++i) {
        ASSERT_EQ(book.connect(1, QStringLiteral("_n%1").arg(i)), ConnectResult::Connected);
    }
    EXPECT_EQ(book.connect(2, "_one more"), ConnectResult::Full);
    book.endWindow(1);
    EXPECT_EQ(book.connect(2, QString(kMaxKeyChars + 1, QLatin1Char('x'))), ConnectResult::Full);

    ASSERT_EQ(book.connect(1, "_main"), ConnectResult::Connected);
    int first = 0;
    for (int i = 0; i < kMaxWaiting; ++i) {
        const ConnectionRegistry::Sent sent = book.send(2, i, "_main");
        ASSERT_TRUE(sent.delivery);
        first = first == 0 ? sent.delivery->message : first;
    }
    const ConnectionRegistry::Sent over = book.send(2, kMaxWaiting, "_main");
    EXPECT_TRUE(over.full);
    ASSERT_TRUE(over.status);
    EXPECT_FALSE(over.status->delivered);
    ASSERT_TRUE(book.taken(1, first, true));
    EXPECT_TRUE(book.send(2, kMaxWaiting + 1, "_main").delivery);
}
