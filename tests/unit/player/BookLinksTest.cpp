// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/links/BookLinks.h"
#include "player/page/ServedFiles.h"
#include "player/webreads/NetworkRequest.h"
#include "unit/fakes/TouchFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

// Every kind of address a movie's link can hold, with the player's book folder and a folder the host
// allowed for the movie's loads (the reader's recordings), which a link still does not open.
TEST(BookLinks, WhatEachAddressOpens) {
    // Files are made in a fresh temporary folder, so each path below can be built from root and
    // compared exactly.
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString root = temp.path();
    // One file sits inside the book, one in the folder the host allows for loads, and one beside
    // both. Only the first may be opened by a link.
    touch(root + "/Book/docs/Guide.pdf");
    touch(root + "/Recordings/voice.mp3");
    touch(root + "/secret.txt");
    // classify reads these ServedFiles, so both folders are set before any case runs.
    ServedFiles files;
    files.setBookFolder(root + "/Book");
    files.allowFolder(root + "/Recordings");
    // fromLocalFile on a path ending in a slash gives a file address ending in one, so the cases
    // can append a relative path such as docs/guide.PDF.
    const QString book = QUrl::fromLocalFile(root + "/Book/").toString();

    using K = booklinks::Kind;
    // target is what opens, or for a refusal the reason. A book file is matched regardless of case
    // and reported with its spelling on disk. Book files open offline while web and mail do not.
    // The allowed recordings folder is still refused.
    const struct {
        QString url;
        bool offline;
        K kind;
        QString target;
    } cases[] = {
        {"http://example.com/site.html?q=%ED%95%9C%EA%B8%80", false, K::Web,
         "http://example.com/site.html?q=%ED%95%9C%EA%B8%80"},
        {"https://example.com/", false, K::Web, "https://example.com/"},
        {"mailto:editor@example.com?subject=hi", false, K::Mail, "mailto:editor@example.com?subject=hi"},
        {"http://example.com/", true, K::Refused, "the viewer is offline"},
        {"mailto:editor@example.com", true, K::Refused, "the viewer is offline"},
        {"http:///nohost", false, K::Refused, "not a valid address"},
        {book + "docs/guide.PDF", false, K::BookFile, root + "/Book/docs/Guide.pdf"},
        {book + "docs/guide.pdf", true, K::BookFile, root + "/Book/docs/Guide.pdf"},
        {book + "docs/none.pdf", false, K::Refused, "the book has no such file"},
        {QUrl::fromLocalFile(root + "/secret.txt").toString(), false, K::Refused, "a file outside the book"},
        {QUrl::fromLocalFile(root + "/Recordings/voice.mp3").toString(), false, K::Refused,
         "a file outside the book"},
        {"file:///etc/passwd", false, K::Refused, "a file outside the book"},
        {"file://server/share/a.pdf", false, K::Refused, "a file of another machine"},
        {"qorv-refused:javascript:alert(1)", false, K::Refused, "a script"},
        {"javascript:alert(1)", false, K::Refused, "the scheme javascript: is not opened"},
        {"data:text/html,<script>alert(1)</script>", false, K::Refused, "the scheme data: is not opened"},
        {"blob:qorv://player/1234", false, K::Refused, "the scheme blob: is not opened"},
        {"about:blank", false, K::Refused, "the scheme about: is not opened"},
        {"qorv://player/p1/etc/passwd", false, K::Refused, "the scheme qorv: is not opened"},
        {"", false, K::Refused, "not an address"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        const booklinks::Link link = booklinks::classify(QUrl(c.url), files, c.offline);
        EXPECT_EQ(link.kind, c.kind);
        EXPECT_EQ(link.target, c.target);
    }
}

TEST(BookLinks, LogTextIsOneShortLine) {
    // Carriage return, line feed and tab each become one space, so the CRLF pair turns into two
    // spaces.
    EXPECT_EQ(booklinks::forLog("a\r\nb\tc"), "a  b c");
    const QString shown = booklinks::forLog(QString(10000, QLatin1Char('x')));
    // 10000 characters are cut to 300 and one ellipsis character is added, which gives 301.
    EXPECT_EQ(shown.size(), 301);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("…")));
}

// What the page asks the host to read: only web addresses, GET or POST, and the movie's own headers
// without those the network layer sets or Flash did not let a movie set.
TEST(NetworkRequest, TheQuestionsThePageAsks) {
    // Builds a query item by item, percent-encoding each value so the JSON, ampersands and line
    // breaks inside it survive as one item.
    const auto ask = [](const QList<QPair<QString, QString>>& items, QString& problem) {
        QUrlQuery query;
        for (const auto& [name, value] : items) {
            query.addQueryItem(name, QString::fromUtf8(QUrl::toPercentEncoding(value)));
        }
        return netrequest::fromQuery(query, problem);
    };
    QString problem;
    const auto post =
        ask({{"url", "http://127.0.0.1:8080/echo?a=%ED%95%9C&b=1"},
             {"method", "post"},
             {"headers", R"([["content-type","application/x-www-form-urlencoded"],)"
                         R"(["Host","evil"],["X-Book","1"],["Bad\nName","x"],)"
                         R"(["X-Split","a\r\nInjected: 1"],["Cookie","c=1"],["sec-fetch-mode","cors"]])"},
             {"body", "0123abcd"}},
            problem);
    // Of the seven headers only content-type and X-Book pass. Host, Cookie, sec-fetch-mode, a name
    // with a line feed and a value with CR LF are dropped. The method comes back uppercased and
    // the URL keeps its escapes.
    ASSERT_TRUE(post.has_value()) << problem.toStdString();
    EXPECT_EQ(post->url.toString(QUrl::FullyEncoded), "http://127.0.0.1:8080/echo?a=%ED%95%9C&b=1");
    EXPECT_EQ(post->method, "POST");
    EXPECT_EQ(post->body, "0123abcd");
    const netrequest::Headers expected = {{"content-type", "application/x-www-form-urlencoded"},
                                          {"X-Book", "1"}};
    EXPECT_EQ(post->headers, expected);

    // With no method the request is a GET, and with no headers item the header list is empty.
    const auto get = ask({{"url", "https://example.com/data.xml"}}, problem);
    ASSERT_TRUE(get.has_value());
    EXPECT_EQ(get->method, "GET");
    EXPECT_TRUE(get->headers.isEmpty());

    // Any scheme but http and https is refused, as are an http address without a host and an empty
    // address, all with the same problem text. A method other than GET or POST is named in the
    // problem, with CR and LF shown as spaces.
    const struct {
        QString url;
        QString method;
        const char* problem;
    } refused[] = {
        {"file:///etc/passwd", "GET", "not a web address"},
        {"ftp://example.com/a", "GET", "not a web address"},
        {"qorv://player/p1/a.swf", "GET", "not a web address"},
        {"http:///a", "GET", "not a web address"},
        {"", "GET", "not a web address"},
        {"http://example.com/", "PUT", "the method PUT is not sent"},
        {"http://example.com/", "GET\r\nX: 1", "the method GET  X: 1 is not sent"},
    };
    // problem is shared by every call, so each refusal must leave its own text in it.
    for (const auto& c : refused) {
        SCOPED_TRACE(c.url.toStdString());
        EXPECT_FALSE(ask({{"url", c.url}, {"method", c.method}}, problem).has_value());
        EXPECT_EQ(problem.toStdString(), c.problem);
    }
}

// Text answers carry the reader's code page for System.useCodepage; other answers keep their type.
TEST(NetworkRequest, TextAnswersCarryTheReadersCodePage) {
    // Text types and form data get the reader's windows-949 code page, replacing any charset
    // already given and lowercasing the type. An empty type is taken as text/plain. The other
    // shown types pass unchanged.
    const struct {
        const char* given;
        const char* handed;
    } cases[] = {
        {"text/plain", "text/plain; charset=windows-949"},
        {"text/html; charset=UTF-8", "text/html; charset=windows-949"},
        {"Application/X-WWW-Form-Urlencoded", "application/x-www-form-urlencoded; charset=windows-949"},
        {"", "text/plain; charset=windows-949"},
        {"application/x-shockwave-flash", "application/x-shockwave-flash"},
        {"audio/mpeg", "audio/mpeg"},
        {"image/jpeg", "image/jpeg"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(netrequest::typeForMovie(c.given), QByteArray(c.handed)) << c.given;
    }
}
