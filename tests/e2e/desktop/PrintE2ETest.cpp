// SPDX-License-Identifier: GPL-3.0-or-later
// Printing through the real viewer onto the test environment's own printing system (a CUPS server with
// one queue that keeps each job's document): a book's print actions and its PrintJob open the print
// dialog, answered through the X server as a reader answers it, and the job that arrives in the queue
// shows the book's page, colours at their places; the book plays on after each print, and a cancelled
// dialog prints nothing.
#include "Desktop.h"
#include "PlayerFixtures.h"
#include "tools/swf/SwfWriter.h"
#include "unit/fakes/EventLoopWait.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace desktop;

namespace {

const QColor kRed{0xE0, 0x20, 0x20};
const QColor kBlue{0x20, 0x40, 0xD0};

// Starts the book and answers the print dialog that opens: Print, or cancel.
void launchAndAnswer(Shelf& shelf, const std::vector<std::uint8_t>& movie, bool print) {
    shelf.writeBook(movie, "&title=Print Book&\r\n&width=400&\r\n&height=300&\r\n");
    ASSERT_TRUE(shelf.launch());
    const QString dialog = shelf.window("Print", kStartMs);
    ASSERT_FALSE(dialog.isEmpty()) << shelf.log().toStdString();
    ASSERT_TRUE(print ? Shelf::answer(dialog) : Shelf::dismiss(dialog));
}

bool printerReady() {
    return !qEnvironmentVariable("QORV_TEST_PRINTER").isEmpty() &&
           !qEnvironmentVariable("QORV_CUPS_SPOOL").isEmpty();
}

// The documents of the jobs the queue has taken, oldest first.
QStringList jobFiles() {
    QDir spool(qEnvironmentVariable("QORV_CUPS_SPOOL"));
    QStringList files;
    for (const QString& name : spool.entryList({"d*-001"}, QDir::Files, QDir::Name)) {
        files << spool.filePath(name);
    }
    return files;
}

// Waits until the queue holds `count` more job documents than `before`, each written whole.
QStringList waitJobs(qsizetype before, qsizetype count) {
    QStringList files;
    (void)testwait::waitFor(
        [&] {
            files = jobFiles();
            if (files.size() < before + count) {
                return false;
            }
            QFile last(files.constLast());
            return last.open(QIODevice::ReadOnly) && last.readAll().trimmed().endsWith("%%EOF");
        },
        kStepMs);
    return files.mid(before);
}

int pageCount(const QString& pdf) {
    const QRegularExpression pages(QStringLiteral("Pages:\\s+(\\d+)"));
    const QRegularExpressionMatch found = pages.match(run("pdfinfo", {pdf}));
    return found.hasMatch() ? found.captured(1).toInt() : -1;
}

// A page of the job as a picture, 40 pixels to the inch.
QImage pageImage(const QString& pdf, int page) {
    QTemporaryDir dir;
    const QString out = dir.path() + "/page";
    run("pdftoppm", {"-r", "40", "-png", "-f", QString::number(page), "-l", QString::number(page),
                     "-singlefile", pdf, out});
    return QImage(out + ".png");
}

bool near(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

// The lowest resolution of the pictures in the job, as pdfimages lists them (x-ppi, y-ppi).
int lowestImageDpi(const QString& pdf) {
    int lowest = -1;
    const QStringList lines = run("pdfimages", {"-list", pdf}).split('\n');
    for (const QString& line : lines.mid(2)) {
        const QStringList fields = line.simplified().split(' ');
        if (fields.size() >= 14) {
            const int dpi = std::min(fields.at(12).toInt(), fields.at(13).toInt());
            lowest = lowest < 0 ? dpi : std::min(lowest, dpi);
        }
    }
    return lowest;
}

// printNum(level, mode) and print(target, mode) as the authoring tool writes them: a link into the level.
swf::Actions printLink(const std::string& url, const std::string& target, bool constant) {
    swf::Actions a;
    if (constant) {
        a.getUrl(url, target);
    } else {
        a.push({url, target}).getUrl2();
    }
    return a;
}

// _root.menu = new ContextMenu() with every built-in item but Print turned off.
swf::Actions onlyPrintInTheMenu() {
    swf::Actions a;
    a.push("_root").getVariable().push("menu").push({0, "ContextMenu"}).newObject().setMember();
    for (const char* name : {"zoom", "quality", "play", "loop", "rewind", "forward_back", "save"}) {
        a.push("_root").getVariable().push("menu").getMember().push("builtInItems").getMember();
        a.push({name, false}).setMember();
    }
    return a;
}

// Checks that the job's single page shows the stage: red left, blue right, white above.
void expectStagePage(const QString& pdf) {
    EXPECT_EQ(pageCount(pdf), 1);
    const QImage page = pageImage(pdf, 1);
    ASSERT_FALSE(page.isNull());
    const int middle = page.height() / 2;
    EXPECT_TRUE(near(page.pixelColor(page.width() * 3 / 10, middle), kRed))
        << page.pixelColor(page.width() * 3 / 10, middle).name().toStdString();
    EXPECT_TRUE(near(page.pixelColor(page.width() * 7 / 10, middle), kBlue))
        << page.pixelColor(page.width() * 7 / 10, middle).name().toStdString();
    EXPECT_TRUE(near(page.pixelColor(page.width() / 2, page.height() / 10), Qt::white));
}

// Answers the print dialog that opens with Print and checks the one job that arrives.
void printOneStagePage(Shelf& shelf, qsizetype jobsBefore) {
    const QString dialog = shelf.window("Print");
    ASSERT_FALSE(dialog.isEmpty()) << shelf.log().toStdString();
    ASSERT_TRUE(Shelf::answer(dialog));
    const QStringList jobs = waitJobs(jobsBefore, 1);
    ASSERT_EQ(jobs.size(), 1) << shelf.log().toStdString();
    expectStagePage(jobs.at(0));
}

// A movie that prints its stage, sends "printing", and closes its window with the command given: in the
// same frame, or once the file go.txt of the book says "go=1" (it reads it every tenth frame).
std::vector<std::uint8_t> printAndClose(const char* command, const char* args, bool closeAtOnce) {
    swf::Actions first = printLink("print:#bmovie", "_level0", false);
    first.fscommand("printing", "");
    if (closeAtOnce) {
        first.fscommand(command, args);
    } else {
        swf::Actions look;
        const swf::Label wait = look.newLabel();
        const swf::Label read = look.newLabel();
        look.push("go").getVariable().push("1").equals2().not_().if_(wait);
        look.push({"_root", "onEnterFrame"}).deleteMember().pop();
        look.fscommand(command, args);
        look.push(swf::Undefined{}).return_();
        look.bind(wait);
        look.push({"frames", "frames"}).getVariable().increment().setVariable();
        look.push("frames").getVariable().push(10).less2().if_(read);
        look.push({"frames", 0}).setVariable();
        look.push({"go.txt", "_level0"}).getUrl2(swf::SendVars::None, false, true);
        look.bind(read);
        first.push({"frames", 0}).setVariable();
        first.push("_root").getVariable().push("onEnterFrame");
        first.defineFunction2(swf::Function2{}, look);
        first.setMember();
    }
    swf::Actions second;
    second.stop();
    return playerfixtures::printPageMovie(first, second);
}

} // namespace

// Each print action: the dialog opens over the window, Print sends one job whose page shows the stage
// (red left, blue right, aspect kept) at 150 dpi or more, and the book is still there and plays on with
// its variables.
TEST(PrintE2E, PrintActionsPrintThePageAndTheBookPlaysOn) {
    if (!printerReady()) {
        GTEST_SKIP() << "no test printer (test-env.sh starts one with cupsd)";
    }
    const struct {
        const char* name;
        swf::Actions print;
    } cases[] = {
        {"printNum(0, \"bmovie\")", printLink("print:#bmovie", "_level0", false)},
        {"print with a constant level", printLink("print:#bmovie", "_level0", true)},
        {"printAsBitmap(_root, \"bframe\")", printLink("printasbitmap:#bframe", "_level0", false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Shelf shelf;
        shelf.writeBook(playerfixtures::printingMovie(c.print),
                        "&title=Print Book&\r\n&width=400&\r\n&height=300&\r\n");
        const qsizetype before = jobFiles().size();
        ASSERT_TRUE(shelf.start(mainLine("printing", ""))) << shelf.log().toStdString();
        ASSERT_TRUE(shelf.waitLine(mainLine("after", "yes"))) << shelf.log().toStdString();
        const QString dialog = shelf.window("Print");
        ASSERT_FALSE(dialog.isEmpty()) << shelf.log().toStdString();
        screenshot(QStringLiteral("print-dialog"));
        ASSERT_TRUE(Shelf::answer(dialog));
        const QStringList jobs = waitJobs(before, 1);
        ASSERT_EQ(jobs.size(), 1) << shelf.log().toStdString();
        // The stage fills the printable width of the A4 sheet, centred from top to bottom.
        expectStagePage(jobs.at(0));
        EXPECT_GE(lowestImageDpi(jobs.at(0)), 150);
        EXPECT_FALSE(shelf.waitLineStartingWith("[RufflePlayer] printed 1 page(s) on qorvtest").isEmpty())
            << shelf.log().toStdString();
        // Still the book, still playing: the first frame never ran again.
        EXPECT_EQ(shelf.log().count(mainLine("printing", "")), 1) << shelf.log().toStdString();
        shelf.stop();
    }
}

// A movie's PrintJob: start() answers true with the paper chosen, two addPage() calls make one job of two
// pages (the whole stage, then the part the movie names: the red half); a cancelled start() answers false,
// addPage() and send() then do nothing, and no job arrives.
TEST(PrintE2E, PrintJobSendsItsPagesAsOneJob) {
    if (!printerReady()) {
        GTEST_SKIP() << "no test printer (test-env.sh starts one with cupsd)";
    }
    swf::Actions job;
    job.push({"pj", 0, "PrintJob"}).newObject().setVariable();
    job.push("ok").push({0, "pj"}).getVariable().push("start").callMethod().setVariable();
    job.fscommand("started", [](swf::Actions& a) {
        a.push("ok").getVariable().toString().push("|").add2();
        a.push("pj").getVariable().push("paperWidth").getMember().add2().push("|").add2();
        a.push("pj").getVariable().push("orientation").getMember().add2();
    });
    job.push("first").push({0, 1, "pj"}).getVariable().push("addPage").callMethod().setVariable();
    job.push("second").push({"xMin", 0, "xMax", 200, "yMin", 0, "yMax", 300, 4}).initObject();
    job.push({"_level0", 2, "pj"}).getVariable().push("addPage").callMethod().setVariable();
    job.push({0, "pj"}).getVariable().push("send").callMethod().pop();
    job.fscommand("added", [](swf::Actions& a) {
        a.push("first").getVariable().toString().push("|").add2().push("second").getVariable().add2();
    });

    Shelf shelf;
    qsizetype before = jobFiles().size();
    ASSERT_NO_FATAL_FAILURE(launchAndAnswer(shelf, playerfixtures::printingMovie(job), true));
    ASSERT_TRUE(shelf.waitLine(mainLine("started", "true|595|portrait"))) << shelf.log().toStdString();
    ASSERT_TRUE(shelf.waitLine(mainLine("added", "true|true"))) << shelf.log().toStdString();
    ASSERT_TRUE(shelf.waitLine(mainLine("after", "yes"))) << shelf.log().toStdString();
    QStringList jobs = waitJobs(before, 1);
    ASSERT_EQ(jobs.size(), 1) << shelf.log().toStdString();
    ASSERT_EQ(pageCount(jobs.at(0)), 2);
    const QImage whole = pageImage(jobs.at(0), 1);
    const QImage half = pageImage(jobs.at(0), 2);
    EXPECT_TRUE(near(whole.pixelColor(whole.width() * 3 / 10, whole.height() / 2), kRed));
    EXPECT_TRUE(near(whole.pixelColor(whole.width() * 7 / 10, whole.height() / 2), kBlue));
    // The red half alone, its height filling the sheet's printable height: red across the middle.
    for (const int x : {half.width() * 3 / 10, half.width() / 2, half.width() * 7 / 10}) {
        EXPECT_TRUE(near(half.pixelColor(x, half.height() / 2), kRed))
            << x << " " << half.pixelColor(x, half.height() / 2).name().toStdString();
    }
    shelf.stop();

    // Cancelled: start() is false, the pages are refused, nothing is printed, the book plays on.
    Shelf cancelled;
    before = jobFiles().size();
    ASSERT_NO_FATAL_FAILURE(launchAndAnswer(cancelled, playerfixtures::printingMovie(job), false));
    ASSERT_TRUE(cancelled.waitLine(mainLine("started", "false|undefined|undefined")))
        << cancelled.log().toStdString();
    ASSERT_TRUE(cancelled.waitLine(mainLine("added", "false|false"))) << cancelled.log().toStdString();
    EXPECT_TRUE(cancelled.waitLine(mainLine("after", "yes"))) << cancelled.log().toStdString();
    EXPECT_EQ(jobFiles().size(), before);
}

// A PrintJob of 500 pages: the job takes the first 100 (addPage() answers false after them, as it does when
// a job cannot take a page), a debug line says so once, and the 100 pages arrive as one job.
TEST(PrintE2E, APrintJobTakesAtMostAHundredPages) {
    if (!printerReady()) {
        GTEST_SKIP() << "no test printer (test-env.sh starts one with cupsd)";
    }
    swf::Actions job;
    job.push({"pj", 0, "PrintJob"}).newObject().setVariable();
    job.push({0, "pj"}).getVariable().push("start").callMethod().pop();
    job.push({"i", 0}).setVariable().push({"added", 0}).setVariable();
    const swf::Label loop = job.newLabel();
    const swf::Label refused = job.newLabel();
    const swf::Label done = job.newLabel();
    job.bind(loop);
    job.push("i").getVariable().push(500).less2().not_().if_(done);
    job.push({0, 1, "pj"}).getVariable().push("addPage").callMethod().not_().if_(refused);
    job.push({"added", "added"}).getVariable().increment().setVariable();
    job.bind(refused);
    job.push({"i", "i"}).getVariable().increment().setVariable();
    job.jump(loop);
    job.bind(done);
    job.push({0, "pj"}).getVariable().push("send").callMethod().pop();
    job.fscommand("added", [](swf::Actions& a) { a.push("added").getVariable(); });

    Shelf shelf;
    const qsizetype before = jobFiles().size();
    ASSERT_NO_FATAL_FAILURE(launchAndAnswer(shelf, playerfixtures::printingMovie(job), true));
    ASSERT_TRUE(shelf.waitLine(mainLine("added", "100"))) << shelf.log().toStdString();
    EXPECT_TRUE(
        shelf.waitLine("[RufflePlayer] PrintJob page 101 not added: a print job takes at most 100 pages"))
        << shelf.log().toStdString();
    const QStringList jobs = waitJobs(before, 1);
    ASSERT_EQ(jobs.size(), 1) << shelf.log().toStdString();
    EXPECT_EQ(pageCount(jobs.at(0)), 100);
    EXPECT_FALSE(shelf.waitLineStartingWith("[RufflePlayer] printed 100 page(s) on qorvtest").isEmpty())
        << shelf.log().toStdString();
    EXPECT_EQ(shelf.log().count("not added"), 1);
    EXPECT_TRUE(shelf.waitLine(mainLine("after", "yes"))) << shelf.log().toStdString();
}

// A print action whose dialog (the system's, in Korean under a Korean locale) the reader cancels prints
// nothing; the book plays on.
TEST(PrintE2E, CancelledPrintActionPrintsNothing) {
    if (!printerReady()) {
        GTEST_SKIP() << "no test printer (test-env.sh starts one with cupsd)";
    }
    Shelf shelf;
    shelf.setLanguage("ko_KR.UTF-8");
    shelf.writeBook(playerfixtures::printingMovie(printLink("print:#bmovie", "_level0", false)),
                    "&title=Print Book&\r\n&width=400&\r\n&height=300&\r\n");
    const qsizetype before = jobFiles().size();
    ASSERT_TRUE(shelf.start(mainLine("printing", ""))) << shelf.log().toStdString();
    ASSERT_TRUE(shelf.waitLine(mainLine("after", "yes"))) << shelf.log().toStdString();
    const QString dialog = shelf.window(QStringLiteral("인쇄"));
    ASSERT_FALSE(dialog.isEmpty()) << shelf.log().toStdString();
    screenshot(QStringLiteral("print-dialog-ko"));
    ASSERT_TRUE(Shelf::dismiss(dialog));
    EXPECT_TRUE(shelf.waitLine("[RufflePlayer] nothing printed (cancelled)")) << shelf.log().toStdString();
    EXPECT_EQ(jobFiles().size(), before);
}

// Without a printing system the reader is told so, in Korean under a Korean locale, instead of an empty
// dialog; nothing is printed and the book plays on.
TEST(PrintE2E, NoPrinterIsSaidInTheReadersLanguage) {
    Shelf shelf;
    shelf.setLanguage("ko_KR.UTF-8");
    shelf.writeBook(playerfixtures::printingMovie(printLink("print:#bmovie", "_level0", false)),
                    "&title=Print Book&\r\n&width=400&\r\n&height=300&\r\n");
    const QByteArray server = qgetenv("CUPS_SERVER");
    qputenv("CUPS_SERVER", QFile::encodeName(shelf.root() + "/no-cups-here"));
    const bool started = shelf.start(mainLine("printing", ""));
    qputenv("CUPS_SERVER", server);
    if (server.isEmpty()) {
        qunsetenv("CUPS_SERVER");
    }
    ASSERT_TRUE(started) << shelf.log().toStdString();
    const QString box = shelf.window(QStringLiteral("인쇄"));
    ASSERT_FALSE(box.isEmpty()) << shelf.log().toStdString();
    screenshot(QStringLiteral("print-no-printer-ko"));
    ASSERT_TRUE(Shelf::answer(box));
    EXPECT_TRUE(shelf.waitLine("[RufflePlayer] nothing printed (no printer)")) << shelf.log().toStdString();
    EXPECT_TRUE(shelf.waitLine(mainLine("after", "yes"))) << shelf.log().toStdString();
}

// The player's menu has Print (the movie turned every other built-in item off): it prints the stage as
// shown, and afterwards the movie's clicks land where the reader clicks (the page's drawing resolution is
// back to the screen's).
TEST(PrintE2E, TheMenusPrintPrintsTheStage) {
    if (!printerReady()) {
        GTEST_SKIP() << "no test printer (test-env.sh starts one with cupsd)";
    }
    Shelf shelf;
    shelf.writeBook(playerfixtures::printingMovie(onlyPrintInTheMenu()),
                    "&title=Print Book&\r\n&width=400&\r\n&height=300&\r\n");
    const qsizetype before = jobFiles().size();
    ASSERT_TRUE(shelf.start(mainLine("printing", ""))) << shelf.log().toStdString();
    const QString id = shelf.window("Print Book");
    ASSERT_FALSE(id.isEmpty());
    StepBook geometry; // 400 x 300
    const QPoint pressed = onStage(id, geometry, {60, 40});
    run("xdotool", {"mousemove", "--window", id, QString::number(pressed.x()), QString::number(pressed.y()),
                    "click", "3"});
    ASSERT_TRUE(shelf.waitLine("qorv.dialogs: menu Print...")) << shelf.log().toStdString();
    ASSERT_TRUE(testwait::waitFor(
        [&] { return shows(id, pressed + QPoint(40, 2), QColor(0xFA, 0xFA, 0xFA)); }, kStepMs));
    run("xdotool", {"mousemove", "--window", id, QString::number(pressed.x() + 30),
                    QString::number(pressed.y() + 18), "click", "1"});
    ASSERT_NO_FATAL_FAILURE(printOneStagePage(shelf, before));

    const QPoint at = onStage(id, geometry, {300, 150});
    run("xdotool",
        {"mousemove", "--window", id, QString::number(at.x()), QString::number(at.y()), "click", "1"});
    const QString clicked = shelf.waitLineStartingWith(mainLine("clicked", ""));
    const QStringList coordinates = clicked.section("ARGS: ", 1).split('|');
    ASSERT_EQ(coordinates.size(), 2) << shelf.log().toStdString();
    EXPECT_NEAR(coordinates[0].toDouble(), 300, 3) << clicked.toStdString();
    EXPECT_NEAR(coordinates[1].toDouble(), 150, 3) << clicked.toStdString();
}

// A pop-up's print action prints the pop-up's page through the same dialog; the pop-up plays on.
TEST(PrintE2E, PopUpsPrintTheirPage) {
    if (!printerReady()) {
        GTEST_SKIP() << "no test printer (test-env.sh starts one with cupsd)";
    }
    Shelf shelf;
    StepBook opener;
    opener.steps = {{{"function", "PopUpForm@@@popup.swf@@@@@@50@@@Print Popup"}}};
    shelf.writeBook(stepMovie(opener), "&title=Opener&\r\n&width=500&\r\n&height=400&\r\n");
    shelf.writeMovie("popup.swf",
                     playerfixtures::printingMovie(printLink("print:#bmovie", "_level0", false)));
    const qsizetype before = jobFiles().size();
    ASSERT_TRUE(shelf.start(mainLine("function", "PopUpForm@@@popup.swf@@@@@@50@@@Print Popup")))
        << shelf.log().toStdString();
    ASSERT_TRUE(shelf.waitLine(childLine("after", "yes"), kStartMs)) << shelf.log().toStdString();
    ASSERT_NO_FATAL_FAILURE(printOneStagePage(shelf, before));
}

// Frames labelled "#p" that are not on the stage: the engine draws only the frame shown, so the frame
// shown is printed, and the book stays where it was (it is not moved to the "#p" frame to draw it).
TEST(PrintE2E, TheFrameShownIsPrintedBesideFramesLabelledP) {
    if (!printerReady()) {
        GTEST_SKIP() << "no test printer (test-env.sh starts one with cupsd)";
    }
    swf::SwfWriter movie(swf::Stage{400, 300, 30.0, 8});
    movie.setBackgroundColor(swf::Color::rgb(0xFFFFFF));
    const std::uint16_t halves =
        movie.defineShape({{swf::Rect::pixels(0, 0, 200, 300), swf::Color::rgb(0xE02020)},
                           {swf::Rect::pixels(200, 0, 200, 300), swf::Color::rgb(0x2040D0)}});
    const std::uint16_t green =
        movie.defineShape({{swf::Rect::pixels(0, 0, 400, 300), swf::Color::rgb(0x20A040)}});
    movie.placeObject({.depth = 1, .characterId = halves});
    swf::Actions first = printLink("print:#bmovie", "_level0", false);
    first.fscommand("printing", "");
    first.stop();
    movie.doAction(first);
    movie.showFrame();
    movie.frameLabel("#p");
    movie.placeObject({.depth = 2, .characterId = green});
    swf::Actions second;
    second.fscommand("moved", "");
    movie.doAction(second);
    movie.showFrame();

    Shelf shelf;
    shelf.writeBook(movie.finish(), "&title=Print Book&\r\n&width=400&\r\n&height=300&\r\n");
    const qsizetype before = jobFiles().size();
    ASSERT_TRUE(shelf.start(mainLine("printing", ""))) << shelf.log().toStdString();
    ASSERT_NO_FATAL_FAILURE(printOneStagePage(shelf, before));
    EXPECT_FALSE(shelf.log().contains(mainLine("moved", ""))) << shelf.log().toStdString();
}

// A pop-up that closes while it prints: once while its print dialog is open (it closes when the test writes
// the file it keeps reading), once in the frame of its print action. The dialog goes with the window,
// nothing is printed and a debug line says why, and the main movie plays on and still opens pop-ups.
TEST(PrintE2E, APopUpClosingAsItPrintsTakesNothingDown) {
    for (const bool closeAtOnce : {false, true}) {
        SCOPED_TRACE(closeAtOnce ? "the print and the close in one frame" : "closed with the dialog open");
        Shelf shelf;
        StepBook opener;
        opener.steps = {{{"function", "PopUpForm@@@popup.swf@@@@@@50@@@Printing Popup"}},
                        {{"stillHere", ""}, {"function", "PopUpForm@@@second.swf@@@@@@50@@@Second"}}};
        shelf.writeBook(stepMovie(opener), "&title=Opener&\r\n&width=500&\r\n&height=400&\r\n");
        shelf.writeMovie("popup.swf", printAndClose("function", "function_close", closeAtOnce));
        shelf.writeMovie("second.swf", playerfixtures::quietMovie());
        const qsizetype before = jobFiles().size();
        ASSERT_TRUE(shelf.start(mainLine("function", "PopUpForm@@@popup.swf@@@@@@50@@@Printing Popup")))
            << shelf.log().toStdString();
        ASSERT_TRUE(shelf.waitLine(childLine("printing", ""), kStartMs)) << shelf.log().toStdString();
        if (!closeAtOnce && printerReady()) {
            const QString dialog = shelf.window("Print");
            ASSERT_FALSE(dialog.isEmpty()) << shelf.log().toStdString();
            screenshot(QStringLiteral("print-dialog-of-a-closing-popup"));
        }
        // Without a printer the box that says so is open instead.
        Shelf::writeFile(shelf.app() + "/go.txt", "go=1");
        EXPECT_FALSE(
            shelf.waitLineStartingWith("[RufflePlayer] print of _level0 not printed: its window closed")
                .isEmpty())
            << shelf.log().toStdString();
        ASSERT_TRUE(
            testwait::waitFor([&] { return shelf.shownWindow("Printing Popup").isEmpty(); }, kStepMs));
        EXPECT_TRUE(shelf.shownWindow("Print").isEmpty());
        ASSERT_FALSE(shelf.finished(0)) << shelf.log().toStdString();
        Shelf::click(shelf.window("Opener"));
        EXPECT_TRUE(shelf.waitLine(mainLine("stillHere", ""))) << shelf.log().toStdString();
        EXPECT_TRUE(shelf.waitLine(childLine("ready", ""), kStartMs)) << shelf.log().toStdString();
        EXPECT_EQ(jobFiles().size(), before);
        EXPECT_FALSE(shelf.log().contains("printed 1 page")) << shelf.log().toStdString();
        shelf.stop();
    }
}

// The reader quits (the book's "function_close", answered Yes) while the main window's print dialog is open:
// the program ends as it does without one, and a line says that nothing was printed.
TEST(PrintE2E, QuittingWithThePrintDialogOpenEndsTheProgram) {
    if (!printerReady()) {
        GTEST_SKIP() << "no test printer (test-env.sh starts one with cupsd)";
    }
    Shelf shelf;
    shelf.writeBook(printAndClose("QORV", "function_close", false),
                    "&title=Print Book&\r\n&width=400&\r\n&height=300&\r\n");
    const qsizetype before = jobFiles().size();
    ASSERT_TRUE(shelf.start(mainLine("printing", ""))) << shelf.log().toStdString();
    ASSERT_FALSE(shelf.window("Print").isEmpty()) << shelf.log().toStdString();
    Shelf::writeFile(shelf.app() + "/go.txt", "go=1");
    ASSERT_TRUE(Shelf::answer(shelf.activeWindow("QORVViewer"))) << shelf.log().toStdString();
    ASSERT_TRUE(shelf.finished(kStepMs)) << shelf.log().toStdString();
    EXPECT_EQ(shelf.exitCode(), 0) << shelf.log().toStdString();
    // The quit closes the program's windows, the dialog among them (a cancel), or takes it with the window.
    EXPECT_TRUE(shelf.log().contains("[RufflePlayer] print of _level0 not printed: its window closed") ||
                shelf.log().contains("[RufflePlayer] nothing printed (cancelled)"))
        << shelf.log().toStdString();
    EXPECT_EQ(jobFiles().size(), before);
}
