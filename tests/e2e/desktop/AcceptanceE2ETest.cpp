// SPDX-License-Identifier: GPL-3.0-or-later
#include "Desktop.h"

#include "core/CodePage.h"
#include "unit/fakes/EventLoopWait.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <unistd.h>

// Every command a book can send, through the real program on a desktop with a window manager: one viewer
// start per book, one row per command (or per value of "formcontrol" and sub-command of "function"),
// each effect observed from outside the process. Commands are sent by the movie when the test clicks it,
// one step per click, so that each row's effect is seen before the next row runs.
using namespace desktop;

namespace {

using Commands = std::vector<std::pair<std::string, std::string>>;

// The log line for a message box: its kind, its caption (QORVViewer unless another is given) and
// its text, e.g. boxLine("ShowMessage", "hi") gives "qorv.dialogs: box ShowMessage caption
// QORVViewer text hi".
QString boxLine(const QString& kind, const QString& text, const QString& caption = "QORVViewer") {
    return "qorv.dialogs: box " + kind + " caption " + caption + " text " + text;
}

// The log line for a save dialog: the dialog state it used, the filter it showed and the file name
// it offered.
QString saveLine(const QString& dialog, const QString& filter, const QString& file) {
    return "qorv.dialogs: save " + dialog + " filter " + filter + " file " + file;
}

// The line for a watched movie variable taking a value: mainLine with "watch:" put before the
// variable's name.
QString watchLine(const QString& variable, const QString& value) {
    return mainLine("watch:" + variable, value);
}

// Every test asks this first and skips when no window manager runs, since window states,
// activation and stacking all come from it.
bool skipWithoutWindowManager() {
    return !windowManagerRuns();
}

// A scrap data chunk with the pixel rows from first to last (not included) of a 48 x 16 picture in three
// blocks of 16 columns: red, black, white.
std::string scrapRows(int first, int last) {
    // The chunk starts with the command and its "rows" field, and each pixel adds ",RRGGBB"; rows
    // 0 to 8 give 8 × 48 = 384 items, which is 384 × 7 = 2688 characters after the 30 of the
    // prefix.
    std::string chunk = "function_scrapsave_data@@@rows";
    for (int y = first; y < last; ++y) {
        for (int x = 0; x < 48; ++x) {
            // Columns 0 to 15 are red, 16 to 31 black and 32 to 47 white, the same on every row.
            chunk += x < 16 ? ",FF0000" : x < 32 ? ",000000" : ",FFFFFF";
        }
    }
    return chunk;
}

// Compares lists as sets where the order a folder lists its entries in is not fixed.
QSet<QString> asSet(const QStringList& list) {
    return QSet<QString>(list.begin(), list.end());
}

} // namespace

// "formcontrol" with each of its values, the whole-string window commands and the quit question, seen
// as the window manager keeps the window's state.
TEST(AcceptanceE2E, WindowCommandsOfTheMainWindow) {
    if (skipWithoutWindowManager()) {
        GTEST_SKIP() << "no window manager on the display";
    }
    enum class Expect { Maximized, Normal, Minimized };
    struct Row {
        const char* name;
        Commands commands;
        Expect expect;
    };
    // Each row starts from the state the row before it left: the second resize finds the window
    // maximised by the first and restores it, and the mixed row expects Maximized only because
    // wmMaximized came just before it.
    const std::vector<Row> rows = {
        {"wsMaximized maximises", {{"formcontrol", "wsMaximized"}}, Expect::Maximized},
        {"wsMaximized again keeps it so", {{"formcontrol", "wsMaximized"}}, Expect::Maximized},
        {"wsNormal restores the book's size", {{"formcontrol", "wsNormal"}}, Expect::Normal},
        {"resize maximises a normal window", {{"formcontrol", "resize"}}, Expect::Maximized},
        {"resize restores a maximised window", {{"formcontrol", "resize"}}, Expect::Normal},
        {"wmMaximized maximises", {{"formcontrol", "wmMaximized"}}, Expect::Maximized},
        {"other letter case, ForceExit and unknown values do nothing",
         {{"FormControl", "wsNormal"}, {"formcontrol", "ForceExit"}, {"formcontrol", "wsnormal"}},
         Expect::Maximized},
        {"wsNormal again", {{"formcontrol", "wsNormal"}}, Expect::Normal},
        {"function_full maximises whatever the command", {{"anything", "function_full"}}, Expect::Maximized},
        {"function_full with parameters does nothing",
         {{"formcontrol", "wsNormal"}, {"QORV", "function_full@@@"}},
         Expect::Normal},
        {"wsMinimized minimises and resize leaves a minimised window alone",
         {{"formcontrol", "wsMinimized"}, {"formcontrol", "resize"}},
         Expect::Minimized},
    };
    // A 500 by 400 book, so the place of its normal window on the screen can be worked out below.
    StepBook book{.width = 500, .height = 400};
    // Step 0 sends "ready" as the movie starts and each later step is sent by one click, so step n
    // + 1 belongs to rows[n].
    book.steps.push_back({{"ready", ""}});
    for (const Row& row : rows) {
        book.steps.push_back(row.commands);
    }
    // Three more steps after the rows, used in this order by the three blocks at the end.
    book.steps.push_back({{"QORV", "function_forward"}});
    book.steps.push_back({{"QORV", "function_close"}});
    book.steps.push_back({{"formcontrol", "Close"}});

    Shelf shelf;
    shelf.writeBook(stepMovie(book), "&title=Window Book&\r\n&width=500&\r\n&height=400&\r\n");
    ASSERT_TRUE(shelf.start(mainLine("ready", ""))) << shelf.log().toStdString();
    const QString id = shelf.window("Window Book");
    ASSERT_FALSE(id.isEmpty());
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // A normal window must sit centred on the primary screen: on 1920 × 1080 that is left 710, top
    // 340, 500 × 400.
    const QRect bookRect((screen.width() - 500) / 2, (screen.height() - 400) / 2, 500, 400);
    // This confirms the starting rectangle that every Normal row must come back to.
    ASSERT_TRUE(testwait::waitFor([&] { return inspect(id).outer() == bookRect; }, kStepMs));

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(painted(id)) << "the book is not on the screen";
        Shelf::click(id);
        // Waiting for the step's last command means every command of the step has been handled.
        const auto& [command, args] = row.commands.back();
        ASSERT_TRUE(shelf.waitLine(mainLine(QString::fromStdString(command), QString::fromStdString(args))));
        switch (row.expect) {
        case Expect::Maximized:
            // The window manager has up to kStepMs to apply each change.
            EXPECT_TRUE(testwait::waitFor([&] { return maximized(id); }, kStepMs))
                << netState(id).join(' ').toStdString();
            break;
        case Expect::Normal:
            // Normal means no longer maximised and back in exactly the rectangle measured at the
            // start.
            EXPECT_TRUE(
                testwait::waitFor([&] { return !maximized(id) && inspect(id).outer() == bookRect; }, kStepMs))
                << netState(id).join(' ').toStdString();
            break;
        case Expect::Minimized:
            // Minimised, and not also left marked as maximised.
            EXPECT_TRUE(testwait::waitFor([&] { return minimized(id); }, kStepMs));
            EXPECT_FALSE(maximized(id));
            break;
        }
    }
    // The reader brings the window back.
    run("xdotool", {"windowactivate", "--sync", id});
    // The blocks below click the window, so it has to be restored and viewable first.
    ASSERT_TRUE(testwait::waitFor([&] { return !minimized(id) && viewable(id); }, kStepMs));
    EXPECT_TRUE(painted(id));

    {
        SCOPED_TRACE("function_forward brings the window back to the front after three seconds");
        // The other window is this test's own widget, so its id is known and its activation can be
        // awaited.
        QWidget other;
        other.setWindowTitle("Other Program");
        other.resize(300, 200);
        // The time is taken at the click, so the three-second delay is measured from when the
        // command was sent.
        const auto clicked = std::chrono::steady_clock::now();
        ASSERT_TRUE(painted(id));
        Shelf::click(id);
        ASSERT_TRUE(shelf.waitLine(mainLine("QORV", "function_forward")));
        other.show();
        other.activateWindow();
        const QString otherId = QString::number(other.winId());
        // Only once the other window really holds the focus does the wait for the book's return
        // begin.
        ASSERT_TRUE(
            testwait::waitFor([&] { return run("xdotool", {"getactivewindow"}) == otherId; }, kStepMs));
        EXPECT_TRUE(testwait::waitFor([&] { return run("xdotool", {"getactivewindow"}) == id; }, kStepMs));
        // The book may return no sooner than 3000 ms after the click.
        EXPECT_GE(std::chrono::steady_clock::now() - clicked, std::chrono::milliseconds(3000));
        const QStringList order = stacking();
        // The book must come after the other window in the stacking order, that is above it.
        EXPECT_GT(order.indexOf(id), order.indexOf(otherId)) << "the window is not above the other program";
    }
    {
        SCOPED_TRACE("function_close asks, and No keeps the book open");
        Shelf::click(id);
        // The question box is found by its caption; dismissing it answers No.
        const QString question = shelf.activeWindow("QORVViewer");
        EXPECT_TRUE(shelf.waitLine(boxLine("QuestionBox", "종료하시겠습니까?")));
        ASSERT_TRUE(Shelf::dismiss(question));
        // A second after No, the viewer must still be running.
        EXPECT_FALSE(shelf.finished(1000));
    }
    {
        SCOPED_TRACE("formcontrol Close asks, and Yes quits");
        // The book is brought to the front first, because the click has to reach it after the
        // question box.
        run("xdotool", {"windowactivate", "--sync", id});
        Shelf::click(id);
        // Answering gives Yes, and the viewer must then end with status 0.
        ASSERT_TRUE(Shelf::answer(shelf.activeWindow("QORVViewer")));
        ASSERT_TRUE(shelf.finished(kStepMs));
        EXPECT_EQ(shelf.exitCode(), 0);
    }
}

// The copy commands: each dialog shows the file's name and filter, the copy lands where the reader
// chose, byte for byte, and the result message names the file.
TEST(AcceptanceE2E, FilesGoWhereTheReaderSavesThem) {
    if (skipWithoutWindowManager()) {
        GTEST_SKIP() << "no window manager on the display";
    }
    Shelf shelf;
    // Save targets lie under the shelf root, away from the book's folder, with a subfolder for the
    // folder dialog at the end.
    const QString out = shelf.root() + "/out";
    QDir().mkpath(out);
    QDir().mkpath(out + "/folder");
    // The image lies under the page-image contents folder, and the movie names it relative to that
    // folder.
    Shelf::writeFile(shelf.app() + "/QORVViewer_Page_img/contents/sub/page1.jpg", "page one");
    Shelf::writeFile(shelf.app() + "/docs/manual.hwp", "hwp bytes");
    Shelf::writeFile(shelf.app() + "/docs/guide.PDF", "%PDF guide");
    // guide.PDF can be read but not written, so the copies' permissions show whether that mark
    // travelled with them.
    QFile::setPermissions(shelf.app() + "/docs/guide.PDF", QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
        Shelf::writeFile(shelf.app() + "/docs/" + name, QByteArray("text ") + name);
    }
    StepBook book;
    // Every command is in step 0, sent as the movie starts; the dialogs then come one after
    // another, and the blocks below answer them in this order.
    book.steps = {{{"ready", ""},
                   {"QORV", "function_imgcopy@@@sub/page1.jpg"},
                   {"QORV", "function_doccopy@@@docs/manual.hwp"},
                   {"QORV", "function_copyfile@@@docs/guide.PDF"},
                   {"QORV", "function_copyfile@@@docs/missing.zip"},
                   {"QORV", "function_doccopy@@@docs/other.pdf"},
                   {"QORV", "function_copyfileModal@@@docs\\@@@guide.PDF"},
                   {"QORV", "function_copyfileModal@@@docs\\@@@guide.PDF"},
                   {"QORV", "function_copyfilesDialog@@@docs/a.txt;docs/b.txt;;docs/missing.txt;docs/c.txt"},
                   {"done", ""}}};
    shelf.writeBook(stepMovie(book), "&title=Files Book&\r\n&width=500&\r\n&height=400&\r\n");
    ASSERT_TRUE(shelf.start(mainLine("ready", ""))) << shelf.log().toStdString();
    QStringList seen;
    // The save dialog answered with target, then the box saying that guide.PDF was saved.
    const auto saveAndHearItWasSaved = [&](const QString& target) {
        ASSERT_TRUE(Shelf::saveAs(shelf.activeWindow("Save As", &seen), target));
        const QString box = shelf.activeWindow("QORVViewer", &seen);
        EXPECT_TRUE(shelf.waitLine(boxLine("ShowMessage", "guide.PDF 파일이 저장되었습니다.")));
        EXPECT_TRUE(Shelf::answer(box));
        EXPECT_EQ(Shelf::readFile(target), "%PDF guide");
    };

    {
        SCOPED_TRACE("function_imgcopy: a page image, named as the movie sent it, no message");
        // The offered name uses "\" although the movie sent "/": "sub/page1.jpg" is offered as
        // "sub\page1.jpg".
        EXPECT_TRUE(shelf.waitLine(saveLine("imgSaveDialog", "ImageFile|*.jpg,*.bmp", "sub\\page1.jpg")));
        ASSERT_TRUE(Shelf::saveAs(shelf.activeWindow("Save As", &seen), out + "/page1.jpg"));
        EXPECT_TRUE(
            testwait::waitFor([&] { return Shelf::readFile(out + "/page1.jpg") == "page one"; }, kStepMs));
    }
    {
        SCOPED_TRACE("function_doccopy: the short filter table, no message");
        // A .hwp file gets a Korean filter of its own, and only the file's name is offered.
        EXPECT_TRUE(shelf.waitLine(saveLine("fileSaveDialog", "한글 파일|*.hwp", "manual.hwp")));
        ASSERT_TRUE(Shelf::saveAs(shelf.activeWindow("Save As", &seen), out + "/manual.hwp"));
        EXPECT_TRUE(
            testwait::waitFor([&] { return Shelf::readFile(out + "/manual.hwp") == "hwp bytes"; }, kStepMs));
    }
    {
        SCOPED_TRACE("function_copyfile: copied with its read-only mark, and the reader is told");
        EXPECT_TRUE(shelf.waitLine(saveLine("fileSaveDialog", "PDF 파일|*.pdf", "guide.PDF")));
        ASSERT_NO_FATAL_FAILURE(saveAndHearItWasSaved(out + "/guide.PDF"));
        // The copy has no owner write permission, just like its source.
        EXPECT_FALSE(QFileInfo(out + "/guide.PDF").permissions() & QFileDevice::WriteOwner);
    }
    {
        SCOPED_TRACE("function_copyfile of a missing file: the failure message");
        // A missing source still opens the save dialog with the all-files filter; the failure is
        // shown only after a name is chosen, and nothing is written.
        EXPECT_TRUE(shelf.waitLine(saveLine("fileSaveDialog", "모든 파일|*.*", "missing.zip")));
        ASSERT_TRUE(Shelf::saveAs(shelf.activeWindow("Save As", &seen), out + "/missing.zip"));
        const QString box = shelf.activeWindow("QORVViewer", &seen);
        EXPECT_TRUE(testwait::waitFor(
            [&] {
                return shelf.log().contains(
                    boxLine("ShowMessage", "missing.zip 파일 저장 실패\n경로를 확인해 주세요."));
            },
            kStepMs));
        EXPECT_TRUE(Shelf::answer(box));
        EXPECT_FALSE(QFileInfo::exists(out + "/missing.zip"));
    }
    {
        SCOPED_TRACE("function_doccopy keeps the filter the dialog had; a cancelled dialog copies nothing");
        // other.pdf is offered with the all-files filter although it ends in .pdf; dismissing the
        // dialog copies nothing.
        EXPECT_TRUE(shelf.waitLine(saveLine("fileSaveDialog", "모든 파일|*.*", "other.pdf")));
        ASSERT_TRUE(Shelf::dismiss(shelf.activeWindow("Save As", &seen)));
    }
    {
        SCOPED_TRACE("function_copyfileModal, 저장: the copy is not read-only, and the reader is told");
        // The modal copy first opens its own prompt window, and the click at these window
        // coordinates chooses the answer the trace names.
        const QString prompt = shelf.activeWindow("파일 다운로드", &seen);
        ASSERT_FALSE(prompt.isEmpty());
        run("xdotool", {"mousemove", "--window", prompt, "242", "62", "click", "1"});
        EXPECT_TRUE(shelf.waitLine(saveLine("fileSaveDialog", "PDF 파일|*.pdf", "guide.PDF")));
        ASSERT_NO_FATAL_FAILURE(saveAndHearItWasSaved(out + "/modal.pdf"));
        // Unlike function_copyfile, this copy can be written by its owner.
        EXPECT_TRUE(QFileInfo(out + "/modal.pdf").permissions() & QFileDevice::WriteOwner);
    }
    {
        SCOPED_TRACE("function_copyfileModal, 취소: nothing");
        const QString prompt = shelf.activeWindow("파일 다운로드", &seen);
        ASSERT_FALSE(prompt.isEmpty());
        run("xdotool", {"mousemove", "--window", prompt, "323", "62", "click", "1"});
    }
    {
        SCOPED_TRACE("function_copyfilesDialog: copies up to the first missing file, then opens the folder");
        // a.txt and b.txt are copied and nothing from missing.txt onward, so c.txt never arrives;
        // the chosen folder is then opened.
        EXPECT_TRUE(shelf.waitLine("qorv.dialogs: folder FolderDialog1"));
        // The folder dialog is found without asking for a caption and answered through saveAs with
        // the target folder.
        ASSERT_TRUE(Shelf::saveAs(shelf.activeWindow({}, &seen), out + "/folder"));
        EXPECT_TRUE(shelf.waitLine(mainLine("done", "")));
        EXPECT_EQ(Shelf::readFile(out + "/folder/a.txt"), "text a.txt");
        EXPECT_EQ(Shelf::readFile(out + "/folder/b.txt"), "text b.txt");
        EXPECT_FALSE(QFileInfo::exists(out + "/folder/c.txt"));
        EXPECT_TRUE(testwait::waitFor([&] { return !shelf.started().isEmpty(); }, kStepMs));
        // The started line is the program followed by the path; section(' ', 1) takes the path,
        // and canonical paths are compared so that links in the temporary path do not matter.
        const QString opened = shelf.started().value(0);
        EXPECT_EQ(QFileInfo(opened.section(' ', 1)).canonicalFilePath(),
                  QFileInfo(out + "/folder").canonicalFilePath())
            << opened.toStdString();
    }
    // Opening that folder is the only program this test starts.
    EXPECT_EQ(shelf.started().size(), 1) << shelf.started().join('\n').toStdString();
}

// Notes, lists and the command line: files on disk byte for byte, and the answers the movie reads back.
TEST(AcceptanceE2E, NotesListsAndTheCommandLine) {
    if (skipWithoutWindowManager()) {
        GTEST_SKIP() << "no window manager on the display";
    }
    Shelf shelf;
    const QString notes = shelf.app() + "/notes";
    // "x.txt/inner" makes x.txt a folder with a file inside it; c.doc is the only entry that is
    // not a text file.
    for (const char* name : {"a.txt", "b.TXT", "c.doc", "TxtList_old.txt", "x.txt/inner"}) {
        Shelf::writeFile(notes + "/" + name, "x");
    }
    QDir().mkpath(shelf.root() + "/saved");
    const QString savedFolder = "file://" + shelf.root() + "/saved";
    struct Row {
        const char* name;
        std::string args;
        QString answers; // the watch line that must follow
    };
    const std::vector<Row> rows = {
        {"local save writes the note",
         "function_LocalSaveText@@@한글 메모/1\nline2@@@" + savedFolder.toStdString() + "@@@note.txt",
         watchLine("saveSuccess", "success")},
        {"local save without a path asks to check the arguments", "function_LocalSaveText@@@only a note",
         watchLine("saveSuccess", "fail")},
        {"save text file without a removable drive", "function_saveTextFile@@@x@@@n.txt",
         watchLine("saveSuccess", "fail")},
        {"load text file without a removable drive", "function_loadTextFile",
         watchLine("loadSuccess", "fail")},
        {"search list", "function_searchList@@@notes", {}},
        {"list file", "function_TxtListSaveToFile@@@notes@@@_1.txt", {}},
        {"input parameter", "function_InputParameter", watchLine("변수명", "-p5")},
    };
    StepBook book;
    book.watched = {"saveSuccess", "loadSuccess", "loadTxt", "resultList", "변수명", "BOOKLOAD_FIRSTPAGE"};
    book.steps.push_back({{"ready", ""}});
    for (const Row& row : rows) {
        // Each row's step sends its command and then "sent" with the row's name, whose log line
        // marks the step as done before its answer is checked.
        book.steps.push_back({{"QORV", row.args}, {"sent", row.name}});
    }
    shelf.writeBook(stepMovie(book), "&title=Notes Book&\r\n&width=500&\r\n&height=400&\r\n");
    // -p5 on the command line reaches the movie both as first page 5 and as the answer to
    // function_InputParameter.
    ASSERT_TRUE(shelf.start(mainLine("ready", ""), {"-p5"})) << shelf.log().toStdString();
    EXPECT_TRUE(shelf.waitLine(watchLine("BOOKLOAD_FIRSTPAGE", "5")))
        << "the first page from the command line";
    const QString id = shelf.window("Notes Book");
    ASSERT_FALSE(id.isEmpty());

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Shelf::click(id);
        // Only this row shows a message box, and it has to be answered before the step's "sent"
        // command arrives.
        if (QString(row.name).contains("without a path")) {
            const QString box = shelf.activeWindow("QORVViewer");
            EXPECT_TRUE(shelf.waitLine(boxLine("ShowMessage", "Flash M_ARGS 확인: only a note")));
            EXPECT_TRUE(Shelf::answer(box));
        }
        ASSERT_TRUE(shelf.waitLine(mainLine("sent", row.name)));
        if (!row.answers.isEmpty()) {
            EXPECT_TRUE(shelf.waitLine(row.answers));
        }
    }
    // The note: code page 949, LF as CR LF, "/" turned into "\" by the dispatch.
    EXPECT_EQ(Shelf::readFile(shelf.root() + "/saved/note.txt"),
              codepage::toNarrow(QStringLiteral("한글 메모\\1")) + "\r\nline2");
    // loadTextFile fails without a removable drive and must not report an empty text.
    EXPECT_FALSE(shelf.log().contains(mainLine("watch:loadTxt", "")));
    // Text files in any letter case, folders named like them too, in the order the folder lists them.
    const QString list = shelf.waitLineStartingWith(mainLine("watch:resultList", ""));
    // After the prefix come the names, each followed by "@@@"; SkipEmptyParts drops the empty
    // piece after the last one.
    const QStringList found =
        list.mid(mainLine("watch:resultList", "").size()).split("@@@", Qt::SkipEmptyParts);
    // Neither c.doc nor the file inside x.txt is listed.
    EXPECT_EQ(asSet(found), asSet({"a.txt", "b.TXT", "TxtList_old.txt", "x.txt"})) << list.toStdString();
    EXPECT_TRUE(list.endsWith("@@@"));
    // The list file leaves out list files and names the rest without their extension.
    const QByteArray listFile = Shelf::readFile(notes + "/TxtList_1.txt");
    // "&name=" is 6 characters long, so mid(6, size - 7) keeps what lies between it and the final
    // "&": "&name=a,b,x&" gives "a,b,x".
    ASSERT_TRUE(listFile.startsWith("&name=") && listFile.endsWith("&")) << listFile.toStdString();
    const QStringList names = QString::fromLatin1(listFile.mid(6, listFile.size() - 7)).split(',');
    // TxtList_old is left out as a list file, and so is the TxtList_1.txt just written.
    EXPECT_EQ(asSet(names), asSet({"a", "b", "x"})) << listFile.toStdString();
}

// Documents and programs: the PDF reader found through the registry, programs of the book, documents
// through the desktop's associations, and the message when nothing can open a document.
TEST(AcceptanceE2E, DocumentsAndProgramsOpenOutside) {
    if (skipWithoutWindowManager()) {
        GTEST_SKIP() << "no window manager on the display";
    }
    Shelf shelf;
    const QString reader = shelf.root() + "/reader";
    shelf.writeStandIn(reader + "/AcroRd32.exe");
    // The registry file names the reader folder as that key's install path, which is how RunPDF
    // finds AcroRd32.exe.
    Shelf::writeFile(shelf.config() + "/qorv/registry.ini",
                     "[HKEY_CURRENT_USER\\Software\\Adobe\\Acrobat Reader\\9.0\\InstallPath]\n@=" +
                         QFile::encodeName(reader) + "\n");
    shelf.writeStandIn(shelf.app() + "/tool");
    Shelf::writeFile(shelf.app() + "/docs/manual.pdf", "%PDF manual");
    Shelf::writeFile(shelf.app() + "/docs/a.pdf", "%PDF a");
    // A file type no program is set to open, which gives the error box below.
    Shelf::writeFile(shelf.app() + "/docs/data.qdat", QByteArray("\x00\x01\x02\x03", 4));
    // Started command lines are compared against the canonical application folder.
    const QString app = QFileInfo(shelf.app()).canonicalFilePath();
    StepBook book;
    // All in step 0; the last exec shows that an exec whose argument is a QORV sub-command runs
    // that sub-command.
    book.steps = {{{"ready", ""},
                   {"RunPDF", "page=3@@@docs/manual.pdf"},
                   {"QORV", "function_show@@@tool@@@movie one.wmv"},
                   {"exec", "docs/a.pdf"},
                   {"exec", "tool@@@-x@@@a.txt"},
                   {"exec", ("file://" + app + "/docs/a.pdf").toStdString()},
                   {"exec", "docs/data.qdat"},
                   {"exec", "function_alert@@@hi/there"},
                   {"done", ""}}};
    shelf.writeBook(stepMovie(book), "&title=Docs Book&\r\n&width=500&\r\n&height=400&\r\n");
    ASSERT_TRUE(shelf.start(mainLine("ready", ""))) << shelf.log().toStdString();

    // data.qdat's error box comes first, then the alert.
    const QString noProgram = shelf.activeWindow("QORVViewer");
    EXPECT_TRUE(shelf.waitLine(boxLine("ErrorDialog", "이 문서를 열 수 있는 프로그램이 없습니다.")));
    EXPECT_TRUE(Shelf::answer(noProgram));
    QStringList seen{noProgram};
    const QString alert = shelf.activeWindow("QORVViewer", &seen);
    // The "/" in the alert's text comes out as "\" in the main window.
    EXPECT_TRUE(shelf.waitLine(boxLine("ShowMessage", "hi\\there"))) << "exec gives way to the sub-commands";
    EXPECT_TRUE(Shelf::answer(alert));
    ASSERT_TRUE(shelf.waitLine(mainLine("done", "")));

    const QStringList expected = {
        "AcroRd32.exe /A page=3=OpenActions " + app + "/docs/manual.pdf",
        "tool movie one.wmv",
        "xdg-open " + app + "/docs/a.pdf",
        "tool -x a.txt",
        "xdg-open " + app + "/docs/a.pdf",
    };
    EXPECT_TRUE(testwait::waitFor([&] { return shelf.started().size() >= expected.size(); }, kStepMs));
    QStringList started = shelf.started();
    // Started lines may show the root by its given path or its canonical one; replacing the given
    // one makes both read alike, and sorting both lists drops the start order.
    for (QString& line : started) {
        line.replace(shelf.root(), QFileInfo(shelf.root()).canonicalFilePath());
    }
    started.sort();
    QStringList want = expected;
    want.sort();
    EXPECT_EQ(started, want) << started.join('\n').toStdString();
}

// The page-image scrap and the voice recording of the main window: a JPEG decoded pixel by pixel, and
// an MP3 file whose path the movie is told.
TEST(AcceptanceE2E, ScrapAndRecordingOfTheMainWindow) {
    if (skipWithoutWindowManager()) {
        GTEST_SKIP() << "no window manager on the display";
    }
    // Recording needs a sound server, taken here to mean PULSE_SERVER is set; the scrap part runs
    // without one.
    const bool sound = !qEnvironmentVariableIsEmpty("PULSE_SERVER");
    Shelf shelf;
    StepBook book;
    book.callbacks = {{"onRecordComplete", 1}};
    // Step 0 sends the whole scrap: the 48 × 16 start, the top eight rows, the bottom eight rows
    // and the end, so the save dialog opens as the book starts; the two recording steps follow one
    // click each.
    book.steps = {{{"ready", ""},
                   {"QORV", "function_scrapsave_start@@@48,16"},
                   {"QORV", scrapRows(0, 8)},
                   {"QORV", scrapRows(8, 16)},
                   {"QORV", "function_scrapsave_end@@@"}},
                  {{"QORV", "function_recording_start"}},
                  {{"QORV", "function_recording_stop"}}};
    shelf.writeBook(stepMovie(book), "&title=Scrap Book&\r\n&width=500&\r\n&height=400&\r\n");
    ASSERT_TRUE(shelf.start(mainLine("ready", ""))) << shelf.log().toStdString();
    const QString id = shelf.window("Scrap Book");

    EXPECT_TRUE(shelf.waitLine(saveLine("fileSaveDialog", "JPG 파일|*.jpg", "ScrapImage.jpg")));
    // The answer gives "scrap" with no extension, and the file appears as scrap.jpg.
    ASSERT_TRUE(Shelf::saveAs(shelf.activeWindow("Save As"), shelf.root() + "/scrap"));
    const QString saved = shelf.root() + "/scrap.jpg";
    QImage picture;
    // Loading is retried until the JPEG can be decoded or kStepMs has passed.
    ASSERT_TRUE(testwait::waitFor([&] { return picture.load(saved, "JPG"); }, kStepMs));
    EXPECT_TRUE(shelf.log().split('\n').contains("0")) << "the item count line";
    ASSERT_EQ(picture.size(), QSize(48, 16));
    // Blocks of 16 columns: red, black, white, each pixel where the movie put it (the empty item before the
    // first comma takes no place).
    const auto near = [](QColor got, QColor want) {
        // Within 40 on each channel, since JPEG encoding shifts colours a little.
        return std::abs(got.red() - want.red()) < 40 && std::abs(got.green() - want.green()) < 40 &&
               std::abs(got.blue() - want.blue()) < 40;
    };
    // One point in the middle of each 16-column block.
    EXPECT_TRUE(near(picture.pixelColor(8, 8), Qt::red)) << picture.pixelColor(8, 8).name().toStdString();
    EXPECT_TRUE(near(picture.pixelColor(24, 8), Qt::black)) << picture.pixelColor(24, 8).name().toStdString();
    EXPECT_TRUE(near(picture.pixelColor(40, 8), Qt::white)) << picture.pixelColor(40, 8).name().toStdString();
    // The two corners show that the pixels are neither shifted nor cut short.
    EXPECT_TRUE(near(picture.pixelColor(0, 0), Qt::red)) << "the first data pixel is not at the origin";
    EXPECT_TRUE(near(picture.pixelColor(47, 15), Qt::white)) << "the last data pixel was dropped";

    // Skipping only here lets the scrap checks run on machines without sound.
    if (!sound) {
        GTEST_SKIP() << "no sound server for the recording";
    }
    run("xdotool", {"windowactivate", "--sync", id});
    Shelf::click(id);
    // The recording's path under the shelf's tmp folder is logged as recording starts.
    const QString path = shelf.waitLineStartingWith(shelf.root() + "/tmp/");
    ASSERT_FALSE(path.isEmpty()) << shelf.log().toStdString();
    EXPECT_TRUE(path.endsWith("/micrec1.mp3")) << path.toStdString();
    testwait::wait(500); // the reader speaks for half a second
    Shelf::click(id);
    // Stopping calls the movie's onRecordComplete with that same path.
    ASSERT_TRUE(shelf.waitLine(mainLine("onRecordComplete", path))) << shelf.log().toStdString();
    // An MPEG audio layer III frame of 8000 Hz mono (MPEG 2.5, sample rate index 2, channel mode 3).
    QByteArray mp3 = Shelf::readFile(path);
    // An ID3v2 tag's size is four 7-bit bytes, high byte first: bytes 0, 0, 2, 1 give 2 × 128 + 1
    // = 257, so the first frame starts at 10 + 257 = 267.
    if (mp3.startsWith("ID3") && mp3.size() > 10) {
        const int tag =
            ((mp3[6] & 0x7f) << 21) | ((mp3[7] & 0x7f) << 14) | ((mp3[8] & 0x7f) << 7) | (mp3[9] & 0x7f);
        mp3 = mp3.mid(10 + tag);
    }
    ASSERT_GE(mp3.size(), 4);
    const auto byte = [&](int i) { return static_cast<unsigned char>(mp3[i]); };
    EXPECT_EQ(byte(0), 0xFF);
    EXPECT_EQ(byte(1) & 0xE0, 0xE0) << "frame sync";
    EXPECT_EQ((byte(1) >> 3) & 3, 0) << "MPEG 2.5";
    EXPECT_EQ((byte(1) >> 1) & 3, 1) << "layer III";
    EXPECT_EQ((byte(2) >> 2) & 3, 2) << "8000 Hz";
    EXPECT_EQ((byte(3) >> 6) & 3, 3) << "mono";
}

// "function" with its sub-commands, "MoveSkin", and the pop-up window's own commands, each pop-up
// clicked through its steps like the main window.
TEST(AcceptanceE2E, MoviesAndPopUps) {
    if (skipWithoutWindowManager()) {
        GTEST_SKIP() << "no window manager on the display";
    }
    const bool sound = !qEnvironmentVariableIsEmpty("PULSE_SERVER");
    Shelf shelf;
    // The skin's contents folder, which holds the quiz pop-up and the a.pdf it opens.
    const QString contents = shelf.app() + "/skin/cover_Page_img/contents";
    Shelf::writeFile(contents + "/docs/a.pdf", "%PDF a");
    // guide.PDF lies in the book's own docs folder, not the skin's.
    Shelf::writeFile(shelf.app() + "/docs/guide.PDF", "%PDF guide");
    QDir().mkpath(shelf.root() + "/out");

    StepBook main{.width = 600, .height = 400};
    main.watched = {"BOOKLOAD_FIRSTPAGE"};
    main.callbacks = {{"goPageLink_QORV", 2}, {"otherBook_QORV", 3}};
    // Step 1 sends the lower-case popupform, which opens nothing, then MoveSkin, so the PopUpForm
    // after it finds quiz.swf in the skin's folder; its parameters a=1&b=2 reach the pop-up as
    // variables, and 50 gives it half the screen's height.
    main.steps = {{{"ready", ""}},
                  {{"function", "popupform@@@quiz.swf@@@@@@50@@@Lower Case"},
                   {"MoveSkin", "skin/cover.swf"},
                   {"function", "PopUpForm@@@quiz.swf@@@a=1&b=2@@@50@@@Skin Quiz"}},
                  {{"function", "PopUpForm@@@plain.swf@@@4@@@0@@@Plain"}},
                  {{"function", "LoadForm@@@next.swf@@@3@@@ignored"}}};
    shelf.writeBook(stepMovie(main), "&title=Movie Book&\r\n&width=600&\r\n&height=400&\r\n");

    StepBook quiz{.width = 400, .height = 320};
    quiz.watched = {"a", "b", "BOOKLOAD_FIRSTPAGE"};
    quiz.callbacks = {{"onRecordComplete", 1}};
    // The pop-up's steps advance with its own clicks, one step per click, so the test must click
    // through every one of them in order.
    quiz.steps = {{{"quiz", "ready"}},
                  {{"formcontrol", "wsMaximized"}},
                  {{"formcontrol", "wsNormal"}, {"formcontrol", "resize"}},
                  {{"formcontrol", "wsMinimized"}},
                  {{"function", "CaptureForm@@@"}, {"QORV", "docs/a.pdf"}},
                  {{"QORV", "function_alert@@@<b>x</b>/y"}},
                  {{"QORV", "function_copyfile@@@docs\\guide.PDF"}},
                  {{"QORV", "function_copyfileModal@@@docs\\@@@guide.PDF"}},
                  {{"QORV", "function_recording_start"}},
                  {{"QORV", "function_recording_stop"}},
                  {{"QORV", "function_current_page@@@7"},
                   {"QORV", "function_reload_flash@@@next.swf"},
                   {"QORV", "function_close@@@anything"}}};
    // The quiz movie goes into the contents folder of the skin that MoveSkin names.
    shelf.writeMovie("skin/cover_Page_img/contents/quiz.swf", stepMovie(quiz));
    StepBook plain;
    plain.watched = {"BOOKLOAD_FIRSTPAGE"};
    // plain sends current_page 12 as it starts, and its one click sends Close.
    plain.steps = {{{"plain", "ready"}, {"QORV", "function_current_page@@@12"}}, {{"formcontrol", "Close"}}};
    shelf.writeMovie("plain.swf", stepMovie(plain));
    StepBook next;
    next.watched = {"BOOKLOAD_FIRSTPAGE"};
    next.steps = {{{"next", "ready"}}};
    shelf.writeMovie("next.swf", stepMovie(next));

    ASSERT_TRUE(shelf.start(mainLine("ready", ""))) << shelf.log().toStdString();
    const QString mainId = shelf.window("Movie Book");
    ASSERT_FALSE(mainId.isEmpty());
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();

    // The skin's folder holds the pop-up's movie; a sub-command in other letter case opens nothing.
    Shelf::click(mainId);
    ASSERT_TRUE(shelf.waitLine(childLine("quiz", "ready"), kStartMs)) << shelf.log().toStdString();
    const QString quizId = shelf.window("Skin Quiz");
    ASSERT_FALSE(quizId.isEmpty());
    EXPECT_TRUE(shelf.window("Lower Case", 0).isEmpty());
    EXPECT_TRUE(shelf.waitLine(childLine("watch:a", "1")));
    EXPECT_TRUE(shelf.waitLine(childLine("watch:b", "2")));
    // Scale 50 makes the client area half the screen's height, e.g. 540 on a 1080-high screen.
    EXPECT_EQ(inspect(quizId).client.height(), screen.height() / 2);

    // Clicks the pop-up and waits for the pop-up's log line of its step's last command.
    const auto step = [&](const QString& lastCommand, const QString& lastArgs) {
        EXPECT_TRUE(painted(quizId));
        Shelf::click(quizId);
        return shelf.waitLine(childLine(lastCommand, lastArgs));
    };
    {
        SCOPED_TRACE("pop-up formcontrol: wsMaximized, then wsNormal and resize ignored, wsMinimized");
        ASSERT_TRUE(step("formcontrol", "wsMaximized"));
        EXPECT_TRUE(testwait::waitFor([&] { return maximized(quizId); }, kStepMs));
        ASSERT_TRUE(step("formcontrol", "resize"));
        // When nothing should change there is nothing to wait for, so half a second passes before
        // checking the pop-up is still maximised.
        testwait::wait(500); // what the window manager would do, it does at once
        EXPECT_TRUE(maximized(quizId)) << "wsNormal or resize changed the pop-up";
        ASSERT_TRUE(step("formcontrol", "wsMinimized"));
        EXPECT_TRUE(testwait::waitFor([&] { return minimized(quizId); }, kStepMs));
        // Restored so the following clicks reach the pop-up.
        run("xdotool", {"windowactivate", "--sync", quizId});
        ASSERT_TRUE(testwait::waitFor([&] { return !minimized(quizId); }, kStepMs));
    }
    {
        SCOPED_TRACE("other commands go to the desktop as they are; \"function\" is not the pop-up's");
        // The pdf path is taken relative to the skin's contents folder, where the pop-up's movie
        // lies.
        ASSERT_TRUE(step("QORV", "docs/a.pdf"));
        EXPECT_TRUE(testwait::waitFor([&] { return !shelf.started().isEmpty(); }, kStepMs));
        EXPECT_EQ(shelf.started(),
                  QStringList{"xdg-open " + QFileInfo(contents + "/docs/a.pdf").canonicalFilePath()});
        // No save dialog is logged at all: CaptureForm does nothing in the pop-up.
        EXPECT_FALSE(shelf.log().contains("qorv.dialogs: save")) << "CaptureForm ran in the pop-up";
    }
    QStringList seen;
    {
        SCOPED_TRACE("pop-up function_alert: no \"/\" turned");
        EXPECT_TRUE(painted(quizId));
        Shelf::click(quizId);
        const QString box = shelf.activeWindow("QORVViewer", &seen);
        // The main window turns "/" into "\" in alerts, as the documents test shows; the pop-up
        // leaves it as sent.
        EXPECT_TRUE(shelf.waitLine(boxLine("ShowMessage", "<b>x</b>/y")));
        EXPECT_TRUE(Shelf::answer(box));
    }
    {
        SCOPED_TRACE("pop-up function_copyfile");
        Shelf::click(quizId);
        EXPECT_TRUE(shelf.waitLine(saveLine("fileSaveDialog", "PDF 파일|*.pdf", "guide.PDF")));
        // The copy's source is the book's docs folder, not the skin's.
        ASSERT_TRUE(Shelf::saveAs(shelf.activeWindow("Save As", &seen), shelf.root() + "/out/popup.pdf"));
        const QString box = shelf.activeWindow("QORVViewer", &seen);
        EXPECT_TRUE(shelf.waitLine(boxLine("ShowMessage", "guide.PDF 파일이 저장되었습니다.")));
        EXPECT_TRUE(Shelf::answer(box));
        EXPECT_EQ(Shelf::readFile(shelf.root() + "/out/popup.pdf"), "%PDF guide");
    }
    {
        SCOPED_TRACE("pop-up function_copyfileModal, cancelled");
        Shelf::click(quizId);
        ASSERT_TRUE(Shelf::dismiss(shelf.activeWindow("파일 다운로드", &seen)));
        // After the prompt is cancelled, the focus goes back to the pop-up.
        EXPECT_TRUE(
            testwait::waitFor([&] { return run("xdotool", {"getactivewindow"}) == quizId; }, kStepMs));
    }
    if (sound) {
        SCOPED_TRACE("a recording stopped in the pop-up is reported to the pop-up's movie");
        ASSERT_TRUE(step("QORV", "function_recording_start"));
        const QString path = shelf.waitLineStartingWith(shelf.root() + "/tmp/");
        ASSERT_FALSE(path.isEmpty());
        testwait::wait(300); // the reader speaks
        ASSERT_TRUE(step("QORV", "function_recording_stop"));
        EXPECT_TRUE(shelf.waitLine(childLine("onRecordComplete", path)));
        // Only the pop-up's movie is told; the main movie gets no call.
        EXPECT_FALSE(shelf.log().contains(mainLine("onRecordComplete", path)));
    } else {
        // Without sound the two recording steps are still clicked through, so the next click
        // reaches the close step.
        ASSERT_TRUE(step("QORV", "function_recording_start"));
        ASSERT_TRUE(step("QORV", "function_recording_stop"));
    }
    {
        SCOPED_TRACE("function_close@@@... closes the pop-up, which asks the main movie for the other book");
        ASSERT_TRUE(step("QORV", "function_close@@@anything"));
        // current_page 7 and reload_flash next.swf, sent in the same step before the close, reach
        // the main movie as "next.swf|7|false".
        EXPECT_TRUE(shelf.waitLine(mainLine("otherBook_QORV", "next.swf|7|false")));
        EXPECT_TRUE(testwait::waitFor([&] { return shelf.window("Skin Quiz", 0).isEmpty(); }, kStepMs));
        // Closing this way sends no page link.
        EXPECT_FALSE(shelf.log().contains("goPageLink_QORV"));
    }
    {
        SCOPED_TRACE("scale 0 keeps the player's size; formcontrol Close sends the page back");
        run("xdotool", {"windowactivate", "--sync", mainId});
        Shelf::click(mainId);
        // Step 2 of the main movie opens plain.swf from the book's folder with page 4 and scale 0.
        ASSERT_TRUE(shelf.waitLine(childLine("plain", "ready"), kStartMs));
        EXPECT_TRUE(shelf.waitLine(childLine("watch:BOOKLOAD_FIRSTPAGE", "4")));
        const QString plainId = shelf.window("Plain");
        ASSERT_FALSE(plainId.isEmpty());
        const XWindow w = inspect(plainId);
        // Scale 0 keeps the movie's own size, centred on the screen: left is (screen width −
        // window width) / 2.
        EXPECT_EQ(w.outer().left(), (screen.width() - w.outer().width()) / 2);
        EXPECT_EQ(w.outer().top(), (screen.height() - w.outer().height()) / 2);
        Shelf::click(plainId);
        // Close sends 12, the page set by current_page, to the main movie's goPageLink_QORV, and
        // the pop-up goes away.
        EXPECT_TRUE(shelf.waitLine(mainLine("goPageLink_QORV", "12|false")));
        EXPECT_TRUE(testwait::waitFor([&] { return shelf.window("Plain", 0).isEmpty(); }, kStepMs));
    }
    {
        SCOPED_TRACE("LoadForm replaces the main movie and keeps the window");
        run("xdotool", {"windowactivate", "--sync", mainId});
        // The geometry before LoadForm, which must come out unchanged.
        const QRect before = inspect(mainId).outer();
        Shelf::click(mainId);
        // The new movie logs through the main window, not as a child.
        ASSERT_TRUE(shelf.waitLine(mainLine("next", "ready"), kStartMs));
        EXPECT_TRUE(shelf.waitLine(mainLine("watch:BOOKLOAD_FIRSTPAGE", "3")));
        // The same window id shows the window was kept and not made again.
        EXPECT_EQ(shelf.window("Movie Book", 0), mainId);
        EXPECT_EQ(inspect(mainId).outer(), before);
    }
}

// Readers type their notes into the movie's fields: Latin keys as they are, Korean through the input
// method (ibus with its Hangul engine), each syllable once and in order.
TEST(AcceptanceE2E, ReadersTypeIntoTheMoviesField) {
    if (skipWithoutWindowManager()) {
        GTEST_SKIP() << "no window manager on the display";
    }
    // Needs ibus as the input method module and a running ibus that answers "engine".
    if (qEnvironmentVariable("QT_IM_MODULE") != "ibus" || run("ibus", {"engine"}).isEmpty()) {
        GTEST_SKIP() << "no input method on the display";
    }
    // Latin mode first, as a reader's session starts.
    run("ibus", {"engine", "xkb:us::eng"});
    // The Hangul engine is chosen last, so its Hangul key decides between Latin and Korean in the
    // rows below.
    run("ibus", {"engine", "hangul"});
    Shelf shelf;
    StepBook book;
    book.field = "note";
    book.steps = {{{"ready", ""}}};
    shelf.writeBook(stepMovie(book), "&title=Typing Book&\r\n&width=500&\r\n&height=400&\r\n");
    ASSERT_TRUE(shelf.start(mainLine("ready", ""))) << shelf.log().toStdString();
    const QString id = shelf.window("Typing Book");
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(painted(id));

    // onStage turns the field's centre on the movie's stage into window coordinates, and the click
    // gives the field focus.
    const QPoint at = onStage(id, book, QRectF(book.fieldRect()).center());
    run("xdotool",
        {"mousemove", "--window", id, QString::number(at.x()), QString::number(at.y()), "click", "1"});
    struct Row {
        const char* name;
        QStringList keys; // xdotool key names
        QString field;
    };
    // Each row expects the field's whole text after its keys, so every row builds on the one
    // before.
    const Row rows[] = {
        {"Latin keys", {"a", "b", "c"}, "abc"},
        {"a Hangul word through the input method",
         {"Hangul", "g", "k", "s", "r", "m", "f", "space", "Hangul"},
         "abc한글 "},
        {"Backspace and Latin again", {"BackSpace", "x"}, "abc한글x"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Keys 60 ms apart, one after another.
        run("xdotool", QStringList{"key", "--delay", "60"} + row.keys);
        EXPECT_TRUE(shelf.waitLine(mainLine("field:note", row.field)));
    }
}

// Notes on the reader's USB stick: the viewer runs in a mount namespace of its own, where an ext2 image
// is mounted through a loop device that the kernel is told is removable, as a stick is.
TEST(AcceptanceE2E, NotesOnTheRemovableDrive) {
    if (skipWithoutWindowManager()) {
        GTEST_SKIP() << "no window manager on the display";
    }
    if (::geteuid() != 0 || QStandardPaths::findExecutable("losetup").isEmpty() ||
        QStandardPaths::findExecutable("debugfs", {"/sbin", "/usr/sbin"}).isEmpty()) {
        GTEST_SKIP() << "a stick is mounted only as root with losetup and debugfs";
    }
    Shelf shelf;
    const Stick stick = makeStick(shelf, 8);
    ASSERT_FALSE(stick.image.isEmpty());
    // The wrapper puts the viewer in its own mount namespace with the stick mounted, and start
    // runs the viewer through it.
    const QStringList wrapper = stick.wrapper();
    StepBook book;
    book.watched = {"saveSuccess", "loadSuccess", "loadTxt"};
    // Saving writes the note into TxtData on the stick; loading then reports that folder as
    // loadTxt.
    book.steps = {{{"ready", ""}},
                  {{"QORV", "function_saveTextFile@@@한글 노트\n끝@@@n.txt"}},
                  {{"QORV", "function_loadTextFile"}},
                  {{"formcontrol", "Close"}}};
    shelf.writeBook(stepMovie(book), "&title=Stick Book&\r\n&width=500&\r\n&height=400&\r\n");
    ASSERT_TRUE(shelf.start(mainLine("ready", ""), {}, wrapper)) << shelf.log().toStdString();
    const QString id = shelf.window("Stick Book");
    ASSERT_FALSE(id.isEmpty());

    ASSERT_TRUE(painted(id));
    Shelf::click(id);
    EXPECT_TRUE(shelf.waitLine(watchLine("saveSuccess", "success")));
    Shelf::click(id);
    // loadTxt holds the folder on the stick's mount point that the note was written to.
    EXPECT_TRUE(shelf.waitLine(watchLine("loadTxt", stick.mountPoint + "/TxtData/")));
    EXPECT_TRUE(shelf.waitLine(watchLine("loadSuccess", "success")));
    Shelf::click(id);
    ASSERT_TRUE(Shelf::answer(shelf.activeWindow("QORVViewer")));
    ASSERT_TRUE(shelf.finished(kStepMs));
    // The stick is let go once the viewer and its helper processes have gone; then the note is read
    // from the image.
    EXPECT_TRUE(testwait::waitFor([&] { return run("losetup", {"-j", stick.image}).isEmpty(); }, kStepMs));
    // debugfs reads the file straight from the image, without mounting it.
    QProcess debugfs;
    debugfs.start("debugfs", {"-R", "cat /TxtData/n.txt", stick.image});
    ASSERT_TRUE(debugfs.waitForFinished(10000));
    EXPECT_EQ(debugfs.readAllStandardOutput(), codepage::toNarrow(QStringLiteral("한글 노트")) + "\r\n" +
                                                   codepage::toNarrow(QStringLiteral("끝")));
}
