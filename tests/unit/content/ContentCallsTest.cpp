// SPDX-License-Identifier: GPL-3.0-or-later
#include "content/ContentCalls.h"
#include "unit/fakes/FakeFlashPlayer.h"

#include <gtest/gtest.h>

// The texts are compared whole. Each request is an xml invoke whose arguments are strings;
// goPageLink and otherBook end with a "false" argument, while onRecordComplete does not.
TEST(ContentCalls, RequestTextsAreExact) {
    EXPECT_EQ(
        contentcalls::goPageLinkRequest("7"),
        QStringLiteral("<invoke name=\"goPageLink_QORV\" returntype=\"xml\"><arguments><string>7</string>"
                       "<string>false</string></arguments></invoke>"));
    EXPECT_EQ(
        contentcalls::otherBookRequest("b.swf", "3"),
        QStringLiteral("<invoke name=\"otherBook_QORV\" returntype=\"xml\"><arguments><string>b.swf</string>"
                       "<string>3</string><string>false</string></arguments></invoke>"));
    // Argument texts are not escaped.
    EXPECT_EQ(contentcalls::onRecordCompleteRequest("/tmp/a&b<c>.mp3"),
              QStringLiteral("<invoke name=\"onRecordComplete\" returntype=\"xml\"><arguments><string>"
                             "/tmp/a&b<c>.mp3</string></arguments></invoke>"));
}

// A page text with '=' goes in as FlashVars before the movie loads. An empty page loads the movie
// first and then sets _root.BOOKLOAD_FIRSTPAGE to the empty text.
TEST(ContentCalls, PageWithEqualsGoesAsFlashVarsBeforeTheMovie) {
    FakeFlashPlayer p1;
    contentcalls::loadMovieAtPage(p1, "m.swf", "chapter=3");
    EXPECT_EQ(p1.calls, QStringList({"FlashVars(chapter=3)", "Movie(m.swf)"}));
    FakeFlashPlayer p2;
    contentcalls::loadMovieAtPage(p2, "m.swf", "");
    EXPECT_EQ(p2.calls, QStringList({"Movie(m.swf)", "SetVariable(_root.BOOKLOAD_FIRSTPAGE,)"}));
}
