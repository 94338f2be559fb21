// SPDX-License-Identifier: GPL-3.0-or-later
#include "book/BookOpening.h"
#include "core/QorvError.h"
#include "unit/fakes/FakeFlashPlayer.h"
#include "unit/fakes/FakeWindow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using bookopening::parseCommandLine;

// The cases expect the text after "-p" anywhere in an argument to be the first page ("-p12" gives
// "12", "x-pq" gives "pq", "-p=a=b" gives "=a=b"). A bare "-p" instead takes the next argument as
// the start movie, with an empty first page. That movie is relative to the program's folder unless
// it is absolute. Upper-case "-P" and a lone movie name leave both unset.
TEST(BookOpening, CommandLineForms) {
    const QString exe = "/books/QORVViewer";
    struct Case {
        QStringList args;
        QString startPath;
        std::optional<QString> firstPage;
    };
    const Case cases[] = {
        {{}, exe, std::nullopt},
        {{"-p", "story.swf"}, "/books/story.swf", QString("")},
        {{"-p12"}, exe, QString("12")},
        {{"-p12", "story.swf"}, exe, QString("12")},
        {{"-P", "story.swf"}, exe, std::nullopt},
        {{"-p", "/elsewhere/story.swf"}, "/elsewhere/story.swf", QString("")},
        {{"x-pq"}, exe, QString("pq")},
        {{"-p=a=b"}, exe, QString("=a=b")},
        {{"story.swf"}, exe, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto line = parseCommandLine(exe, c.args);
        EXPECT_EQ(line.startPath, c.startPath) << c.args.join(' ').toStdString();
        EXPECT_EQ(line.firstPage, c.firstPage) << c.args.join(' ').toStdString();
    }
}

TEST(BookOpening, PathsOfTheBook) {
    // The expected page-material folder drops only the last extension ("story.v2.swf" gives
    // "story.v2_Page_img"), and a name without one is kept whole. The file name is expected to be
    // joined with a backslash.
    EXPECT_EQ(bookopening::pageVariableFile("/b/QORVViewer"), "/b/QORVViewer_Page_img\\Page_var.txt");
    EXPECT_EQ(bookopening::pageVariableFile("/b/story.v2.swf"), "/b/story.v2_Page_img\\Page_var.txt");
    // A dot in a folder name is not an extension, so ".swf" is appended to the name.
    EXPECT_EQ(bookopening::changeExtension("/b.d/QORVViewer", ".swf"), "/b.d/QORVViewer.swf");
    EXPECT_EQ(bookopening::changeExtension("/b/story.exe", ".swf"), "/b/story.swf");
}

namespace {

// The scratch folder, and every book written into it, is removed when the Book goes out of scope.
struct Book {
    QTemporaryDir dir;
    QString startPath(const QString& name = "QORVViewer") const { return dir.path() + "/" + name; }
    // Writes the bytes to the page variables file of the book called name; an ASSERT here returns
    // only from this function.
    void writePageVars(const QByteArray& bytes, const QString& name = "QORVViewer") {
        QDir(dir.path()).mkpath(name + "_Page_img");
        QFile f(dir.path() + "/" + name + "_Page_img/Page_var.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

} // namespace

TEST(BookOpening, TitleSizeAndPosition) {
    using S = WindowControl::State;
    struct Case {
        const char* name;
        // The check below writes the file only when pageVars is non-empty.
        QByteArray pageVars; // empty: no file
        QString bookName;
        QSize screen;
        QString caption;
        S state;
        QRect geometry; // checked when the state is normal
    };
    // The maximised cases pass this design rectangle, but geometry is checked only in the normal
    // state, so there it is never compared.
    const QRect design(0, 0, 816, 639);
    // Centring takes half the leftover screen: (1920 - 1024) / 2 = 448 and (1080 - 768) / 2 = 156.
    // A width larger than the screen gives a negative left: (1920 - 2000) / 2 = -40, top (1080 -
    // 700) / 2 = 190. On a 640×480 screen the expected window is the whole screen at the origin.
    const Case cases[] = {
        {.name = "no file: book name, maximised",
         .pageVars = "",
         .bookName = "story",
         .screen = {1920, 1080},
         .caption = "story",
         .state = S::Maximized,
         .geometry = design},
        {.name = "launcher gets the product name",
         .pageVars = "",
         .bookName = "launcher",
         .screen = {1920, 1080},
         .caption = "QORV EBook Viewer",
         .state = S::Maximized,
         .geometry = design},
        {.name = "LAUNCHER stays itself",
         .pageVars = "",
         .bookName = "LAUNCHER",
         .screen = {1920, 1080},
         .caption = "LAUNCHER",
         .state = S::Maximized,
         .geometry = design},
        {.name = "centred",
         .pageVars = "&title=A%26B&\r\n&width=1024&\r\n&height=768&",
         .bookName = "QORVViewer",
         .screen = {1920, 1080},
         .caption = "A&B",
         .state = S::Normal,
         .geometry = QRect(448, 156, 1024, 768)},
        {.name = "width 0 maximises",
         .pageVars = "&title=T&&width=0&&height=768&",
         .bookName = "QORVViewer",
         .screen = {1920, 1080},
         .caption = "T",
         .state = S::Maximized,
         .geometry = design},
        {.name = "missing height maximises",
         .pageVars = "&width=1024&",
         .bookName = "QORVViewer",
         .screen = {1920, 1080},
         .caption = "",
         .state = S::Maximized,
         .geometry = design},
        {.name = "wider than the screen stays wide",
         .pageVars = "&width=2000&&height=700&",
         .bookName = "QORVViewer",
         .screen = {1920, 1080},
         .caption = "",
         .state = S::Normal,
         .geometry = QRect(-40, 190, 2000, 700)},
        {.name = "screen smaller than the design size",
         .pageVars = "&width=1000&&height=700&",
         .bookName = "QORVViewer",
         .screen = {640, 480},
         .caption = "",
         .state = S::Normal,
         .geometry = QRect(0, 0, 640, 480)},
    };
    for (const Case& c : cases) {
        Book book;
        if (!c.pageVars.isEmpty()) {
            book.writePageVars(c.pageVars, c.bookName);
        }
        FakeWindow window;
        window.screen = c.screen;
        FakeFlashPlayer player;
        bookopening::OpenBook(book.startPath(c.bookName), window, player);
        EXPECT_EQ(window.caption, c.caption) << c.name;
        EXPECT_EQ(window.state, c.state) << c.name;
        if (c.state == S::Normal) {
            EXPECT_EQ(window.geometry, c.geometry) << c.name;
        }
        // Whatever the window ends up as, the player gets exactly one Movie call, with the start
        // path plus ".swf".
        EXPECT_EQ(player.calls, QStringList{"Movie(" + book.startPath(c.bookName) + ".swf)"}) << c.name;
    }
}

// The non-numeric width throws a QorvError. Yet the checks after the catch expect the caption set,
// the window maximised and the movie loaded once, so the failure comes after all three.
TEST(BookOpening, ABadWidthStillOpensTheBookMaximisedAndThenFails) {
    Book book;
    book.writePageVars("&title=T&&width=abc&&height=600&");
    FakeWindow window;
    FakeFlashPlayer player;
    try {
        bookopening::OpenBook(book.startPath(), window, player);
        FAIL() << "no failure";
    } catch (const QorvError& e) {
        EXPECT_EQ(e.message(), "'abc' is not a valid integer value");
    }
    EXPECT_EQ(window.caption, "T");
    EXPECT_EQ(window.state, WindowControl::State::Maximized);
    EXPECT_EQ(player.calls.size(), 1);
}

// A width of -5 already maximises, so the unreadable height "abc" is expected never to be
// converted and nothing is thrown.
TEST(BookOpening, HeightIsNotConvertedWhenTheWidthAlreadyMaximises) {
    Book book;
    book.writePageVars("&width=-5&&height=abc&");
    FakeWindow window;
    FakeFlashPlayer player;
    EXPECT_NO_THROW(bookopening::OpenBook(book.startPath(), window, player));
    EXPECT_EQ(window.state, WindowControl::State::Maximized);
}
