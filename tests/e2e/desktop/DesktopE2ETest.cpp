// SPDX-License-Identifier: GPL-3.0-or-later
#include "Desktop.h"
#include "unit/fakes/EventLoopWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace desktop;

namespace {

// A window manager on the test display for the whole suite: the one the test environment started, or
// openbox started here when none runs.
class DesktopWithWindowManager : public ::testing::Environment {
public:
    void SetUp() override {
        if (windowManagerRuns() || QStandardPaths::findExecutable("openbox").isEmpty()) {
            return;
        }
        wm_.start(QStringLiteral("openbox"), {"--sm-disable"});
        wm_.waitForStarted();
        (void)testwait::waitFor(windowManagerRuns, 10000);
    }
    void TearDown() override {
        if (wm_.state() != QProcess::NotRunning) {
            wm_.terminate();
            wm_.waitForFinished(5000);
        }
    }

private:
    QProcess wm_;
};
const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(new DesktopWithWindowManager);

bookbuilder::Book bookSending(const std::vector<std::pair<std::string, std::string>>& commands) {
    bookbuilder::Book book;
    book.width = 400;
    book.height = 300;
    for (const auto& [command, args] : commands) {
        book.firstFrameScript.fscommand(command, args);
    }
    book.pages.push_back({"p", "p", {}, {}, {}});
    return book;
}

} // namespace

// The book's width and height are the window's outer size, frame and caption bar included, and the
// window is centred by that outer size.
TEST(DesktopE2E, TheBookSizeIsTheOuterSizeCentredOnTheScreen) {
    if (!windowManagerRuns()) {
        GTEST_SKIP() << "no window manager on the display";
    }
    Shelf shelf;
    shelf.writeBook(bookSending({{"ready", ""}}), "&title=Frame Book&\r\n&width=700&\r\n&height=500&\r\n");
    ASSERT_TRUE(shelf.start(mainLine("ready", ""))) << shelf.log().toStdString();
    const QString id = shelf.window("Frame Book");
    ASSERT_FALSE(id.isEmpty());
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    XWindow w;
    // The window manager frames the window as it maps it; the geometry is read once it has.
    (void)testwait::waitFor(
        [&] {
            w = inspect(id);
            return w.frame.top > 0;
        },
        kStepMs);
    EXPECT_GT(w.frame.top, 0) << "the window manager gave the window no frame";
    EXPECT_EQ(w.outer(), QRect((screen.width() - 700) / 2, (screen.height() - 500) / 2, 700, 500))
        << "client " << w.client.x() << "," << w.client.y() << " " << w.client.width() << "x"
        << w.client.height() << " frame " << w.frame.left << "," << w.frame.right << "," << w.frame.top << ","
        << w.frame.bottom;
}

// "CaptureForm" asks for a name in the shared save dialog and saves the player's area as shown, as a
// JPEG; a name without ".jpg" or ".jpeg" gets ".jpg".
TEST(DesktopE2E, CaptureFormSavesThePlayersAreaAsJpeg) {
    if (!windowManagerRuns()) {
        GTEST_SKIP() << "no window manager on the display";
    }
    Shelf shelf;
    shelf.writeBook(bookSending({{"ready", ""}, {"function", "CaptureForm@@@ignored"}}),
                    "&title=Capture Book&\r\n&width=700&\r\n&height=500&\r\n");
    ASSERT_TRUE(shelf.start(mainLine("ready", ""))) << shelf.log().toStdString();
    const QString main = shelf.window("Capture Book");
    ASSERT_TRUE(Shelf::saveAs(shelf.activeWindow("Save As"), shelf.root() + "/photo.PNG"))
        << "no save dialog";
    const QString saved = shelf.root() + "/photo.PNG.jpg";
    ASSERT_TRUE(testwait::waitFor([&] { return QFileInfo(saved).size() > 0; }, kStepMs)) << "nothing saved";
    QImage picture;
    ASSERT_TRUE(testwait::waitFor([&] { return picture.load(saved, "JPG"); }, kStepMs));
    EXPECT_EQ(picture.size(), inspect(main).client.size());
}

// A pop-up belongs to the main window: it stays above it when the reader clicks the main window, its
// size comes from its own client area with the real frame added once, and when the reader quits with
// the pop-up open, the pop-up goes without telling the main movie anything.
TEST(DesktopE2E, PopUpStaysAboveTheMainWindowAndGoesSilentlyWithIt) {
    if (!windowManagerRuns()) {
        GTEST_SKIP() << "no window manager on the display";
    }
    Shelf shelf;
    bookbuilder::Book main =
        bookSending({{"function", "PopUpForm@@@popup.swf@@@@@@50@@@Quiz"}, {"ready", ""}});
    main.firstFrameScript.append(bookbuilder::echoCallback("goPageLink_QORV", "pageLink", 2));
    shelf.writeBook(main, "&title=Popup Book&\r\n&width=600&\r\n&height=400&\r\n");
    shelf.writeMovie("popup.swf", bookSending({{"QORV", "function_current_page@@@7"}}));
    ASSERT_TRUE(shelf.start(mainLine("ready", ""))) << shelf.log().toStdString();
    ASSERT_TRUE(shelf.waitLine(
        "[TChildForm::ShockwaveFlash1FSCommand] COMMAND: QORV   ARGS: function_current_page@@@7", kStartMs))
        << shelf.log().toStdString();
    const QString mainId = shelf.window("Popup Book");
    const QString popupId = shelf.window("Quiz");
    ASSERT_FALSE(mainId.isEmpty());
    ASSERT_FALSE(popupId.isEmpty());

    const QString owner = run("xprop", {"-id", popupId, "WM_TRANSIENT_FOR"});
    EXPECT_TRUE(owner.endsWith("0x" + QString::number(mainId.toULongLong(), 16))) << owner.toStdString();
    run("xdotool", {"windowactivate", "--sync", mainId});
    testwait::wait(300); // the window manager restacks after the activation
    const QStringList order = stacking();
    const auto at = [&](const QString& id) { return order.indexOf(id); };
    EXPECT_GT(at(popupId), at(mainId)) << "the pop-up fell behind the main window";

    // Scale 50: the player is half the screen high, its width in the proportion of the client area the
    // settings gave (1024 + 8 by 700 + 32 outer), the frame added once, centred.
    const XWindow popup = inspect(popupId);
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    const Frame f = popup.frame;
    const double aspect = double(1032 - f.left - f.right) / double(732 - f.top - f.bottom);
    EXPECT_EQ(popup.client.height(), screen.height() / 2);
    EXPECT_NEAR(double(popup.client.width()) / popup.client.height(), aspect, 0.01);
    EXPECT_EQ(popup.outer().left(), (screen.width() - popup.outer().width()) / 2);
    EXPECT_EQ(popup.outer().top(), (screen.height() - popup.outer().height()) / 2);

    run("wmctrl", {"-i", "-c", mainId});
    const QString question = shelf.activeWindow("QORVViewer");
    EXPECT_TRUE(Shelf::answer(question)) << "no quit question";
    ASSERT_TRUE(shelf.finished(kStepMs)) << "the viewer did not quit";
    EXPECT_FALSE(shelf.log().contains("goPageLink_QORV")) << shelf.log().toStdString();
}

// Files outside the application folder are the reader's to copy and open; what is not a regular file is
// refused with the failure message. A PDF the book lacks is named in a box and nothing is started. Texts
// from the movie show as they are, not as markup.
TEST(DesktopE2E, DocumentsAndMessagesAsTheReaderSeesThem) {
    if (!windowManagerRuns()) {
        GTEST_SKIP() << "no window manager on the display";
    }
    Shelf shelf;
    Shelf::writeFile(shelf.root() + "/shared/guide.pdf", "%PDF-1.4 shared");
    ASSERT_EQ(mkfifo(QFile::encodeName(shelf.root() + "/shared/pipe.pdf").constData(), 0600), 0);
    QDir().mkpath(shelf.root() + "/out");
    shelf.writeBook(bookSending({{"ready", ""},
                                 {"QORV", "function_copyfile@@@..\\shared\\guide.pdf"},
                                 {"QORV", "function_copyfile@@@../shared/pipe.pdf"},
                                 {"QORV", "function_copyfileModal@@@..\\shared\\@@@guide.pdf"},
                                 {"QORV", "function_alert@@@<b>A</b>\nB\nC\nD"},
                                 {"QORV", "function_alert@@@A B C D"},
                                 {"RunPDF", "page=2@@@docs/missing.pdf"},
                                 {"done", ""}}),
                    "&title=Docs Book&\r\n&width=700&\r\n&height=500&\r\n");
    ASSERT_TRUE(shelf.start(mainLine("ready", ""))) << shelf.log().toStdString();
    QStringList seen;

    // A regular file beside the book's folder, copied where the reader chose.
    ASSERT_TRUE(Shelf::saveAs(shelf.activeWindow("Save As", &seen), shelf.root() + "/out/guide.pdf"));
    EXPECT_TRUE(Shelf::answer(shelf.activeWindow("QORVViewer", &seen))) << "no result message";
    QFile copied(shelf.root() + "/out/guide.pdf");
    EXPECT_TRUE(copied.open(QIODevice::ReadOnly) && copied.readAll() == "%PDF-1.4 shared") << "not copied";

    // A FIFO: refused at once, nothing written.
    ASSERT_TRUE(Shelf::saveAs(shelf.activeWindow("Save As", &seen), shelf.root() + "/out/pipe.pdf"));
    EXPECT_TRUE(Shelf::answer(shelf.activeWindow("QORVViewer", &seen))) << "no result message";
    EXPECT_FALSE(QFileInfo::exists(shelf.root() + "/out/pipe.pdf"));

    // "열기" in the run-or-save prompt opens the file where it is.
    const QString prompt = shelf.activeWindow("파일 다운로드", &seen);
    ASSERT_FALSE(prompt.isEmpty());
    run("xdotool", {"mousemove", "--window", prompt, "161", "62", "click", "1"});
    EXPECT_TRUE(testwait::waitFor([&] { return !shelf.started().isEmpty(); }, kStepMs)) << "nothing opened";
    const QString opened = shelf.started().value(0);
    EXPECT_TRUE(opened.startsWith("xdg-open ")) << opened.toStdString();
    EXPECT_EQ(QFileInfo(opened.mid(9)).canonicalFilePath(),
              QFileInfo(shelf.root() + "/shared/guide.pdf").canonicalFilePath())
        << opened.toStdString();

    // Markup-looking text keeps its tags and line breaks: four lines, taller than the one-line box.
    const QString tagged = shelf.activeWindow("QORVViewer", &seen);
    const int taggedHeight = inspect(tagged).client.height();
    EXPECT_TRUE(Shelf::answer(tagged));
    const QString plain = shelf.activeWindow("QORVViewer", &seen);
    const int plainHeight = inspect(plain).client.height();
    EXPECT_TRUE(Shelf::answer(plain));
    EXPECT_GT(taggedHeight, plainHeight + 20) << "the line breaks were dropped as markup";

    // RunPDF on a document the book lacks.
    EXPECT_TRUE(Shelf::answer(shelf.activeWindow("QORVViewer", &seen))) << "no box for the missing PDF";

    EXPECT_TRUE(shelf.waitLine(mainLine("done", ""), kStepMs));
    EXPECT_LE(shelf.started().size(), 1) << "RunPDF started something";
}

// The demo book, the first thing a newcomer sees, shows all three columns of its buttons inside the window
// with a margin to its edge, at the size its page variables give and at a smaller size.
TEST(DesktopE2E, TheDemoBookShowsEveryButtonAtItsSizeAndSmaller) {
    if (!windowManagerRuns()) {
        GTEST_SKIP() << "no window manager on the display";
    }
    Shelf shelf;
    const QDir build = QFileInfo(QStringLiteral(QORV_VIEWER_EXE)).dir();
    QFile::copy(build.filePath("QORVViewer.swf"), shelf.app() + "/QORVViewer.swf");
    QDir().mkpath(shelf.app() + "/QORVViewer_Page_img");
    QFile::copy(build.filePath("QORVViewer_Page_img/Page_var.txt"),
                shelf.app() + "/QORVViewer_Page_img/Page_var.txt");
    ASSERT_TRUE(shelf.launch());
    const QString id = shelf.window("QORV Demo Book & Samples", kStartMs);
    ASSERT_FALSE(id.isEmpty()) << shelf.log().toStdString();
    // The stage of the demo book, and its first row of buttons (stage pixels 88 to 128 from the top),
    // looked at above their captions.
    StepBook stage;
    stage.width = 1000;
    stage.height = 600;
    const QColor button(0x44, 0x72, 0xC4);
    const auto buttonsInRow = [&](QString& seen) {
        const QImage image = grab(id);
        const int y = onStage(id, stage, {500, 91}).y();
        QList<QPair<int, int>> runs; // the blue spans along the row, a few pixels of caption apart
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const bool blue = std::abs(c.red() - button.red()) < 16 &&
                              std::abs(c.green() - button.green()) < 16 &&
                              std::abs(c.blue() - button.blue()) < 16;
            if (blue && (runs.isEmpty() || runs.last().second < x - 6)) {
                runs.append({x, x});
            } else if (blue) {
                runs.last().second = x;
            }
        }
        seen.clear();
        for (const auto& [from, to] : runs) {
            seen += QStringLiteral("%1-%2 ").arg(from).arg(to);
        }
        seen += QStringLiteral("of %1").arg(image.width());
        return runs.size() == 3 && runs.first().first > 4 && runs.last().second < image.width() - 5;
    };
    QString seen;
    EXPECT_TRUE(testwait::waitFor([&] { return buttonsInRow(seen); }, kStepMs)) << seen.toStdString();
    screenshot("demo-book");
    run("xdotool", {"windowsize", id, "640", "420"});
    EXPECT_TRUE(
        testwait::waitFor([&] { return inspect(id).client.width() <= 640 && buttonsInRow(seen); }, kStepMs))
        << seen.toStdString();
    screenshot("demo-book-smaller");
}
