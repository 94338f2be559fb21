#include "examples/BookBuilder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

// The real QORVViewer, started as a process on books written with the SWF writer, on a display with a
// window manager. Everything is observed from outside the process: windows through the X server, dialogs
// answered with keys and clicks like a reader, files on disk, programs started through stand-ins first on
// PATH, and the viewer's debug output (one line per command, also those the movie echoes back).
namespace {

constexpr int kStartMs = 60000;
constexpr int kStepMs = 20000;

QString run(const QString& program, const QStringList& arguments) {
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The root window names the window manager's check window; a window manager that has gone leaves the
// property behind, so the check window itself must still be there.
bool windowManagerRuns() {
    const QString root = run(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"});
    const QString id = root.section("# ", 1).trimmed();
    return !id.isEmpty() &&
           run(QStringLiteral("xprop"), {"-id", id, "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
}

// A window manager on the test display for the whole suite: the one the test environment started, or
// openbox started here when none runs.
class Desktop : public ::testing::Environment {
public:
    void SetUp() override {
        if (windowManagerRuns() || QStandardPaths::findExecutable("openbox").isEmpty()) {
            return;
        }
        wm_.start(QStringLiteral("openbox"), {"--sm-disable"});
        wm_.waitForStarted();
        (void)QTest::qWaitFor(windowManagerRuns, 10000);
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
const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(new Desktop);

QString mainLine(const QString& command, const QString& args) {
    return "[TPlayerForm::FlashPlayerFSCommand] COMMAND: " + command + "   ARGS: " + args;
}

struct Frame {
    int left = 0, right = 0, top = 0, bottom = 0;
};

// A window as the X server sees it: the client area and the frame the window manager put around it.
struct XWindow {
    QString id;
    QRect client; // absolute
    Frame frame;
    QRect outer() const { return client.adjusted(-frame.left, -frame.top, frame.right, frame.bottom); }
};

XWindow inspect(const QString& id) {
    XWindow w{id, {}, {}};
    const QString info = run(QStringLiteral("xwininfo"), {"-id", id});
    const auto field = [&](const char* name) {
        const QRegularExpression re(QString::fromLatin1(name) + QStringLiteral(":\\s+(-?\\d+)"));
        return re.match(info).captured(1).toInt();
    };
    w.client = QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                     field("Height"));
    const QString extents = run(QStringLiteral("xprop"), {"-id", id, "_NET_FRAME_EXTENTS"});
    const QRegularExpression numbers(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"));
    const QRegularExpressionMatch m = numbers.match(extents);
    if (m.hasMatch()) {
        w.frame = {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                   m.captured(4).toInt()};
    }
    return w;
}

// A folder with a copy of the executable (so that the folder is the application folder the commands
// name files in), books, stand-in programs first on PATH, and a mimeapps.list that sends PDF documents
// to the recording stand-in.
class Shelf {
public:
    Shelf() {
        QDir().mkpath(app());
        const QString exe = app() + "/QORVViewer";
        if (::link(QORV_VIEWER_EXE, QFile::encodeName(exe).constData()) != 0) {
            QFile::copy(QStringLiteral(QORV_VIEWER_EXE), exe);
        }
        QDir().mkpath(dir_.path() + "/bin");
        QDir().mkpath(dir_.path() + "/config");
        QDir().mkpath(dir_.path() + "/data/applications");
        const QString recorder = dir_.path() + "/bin/recorder";
        writeFile(recorder, "#!/bin/sh\nprintf '%s\\n' \"$(basename \"$0\") $*\" >> \"" +
                                QFile::encodeName(startedLog()) + "\"\n");
        QFile::setPermissions(recorder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::link(recorder, dir_.path() + "/bin/xdg-open");
        writeFile(dir_.path() + "/data/applications/recorder.desktop",
                  "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + QFile::encodeName(recorder) +
                      " %f\nMimeType=application/pdf;\n");
        writeFile(dir_.path() + "/config/mimeapps.list",
                  "[Default Applications]\napplication/pdf=recorder.desktop\n");
    }
    ~Shelf() { stop(); }

    QString root() const { return dir_.path(); }
    QString app() const { return dir_.path() + "/app"; }
    QString startedLog() const { return dir_.path() + "/started.txt"; }
    QStringList started() const {
        QFile f(startedLog());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                           : QStringList();
    }

    static void writeFile(const QString& path, const QByteArray& data) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }

    // Writes the book beside the executable under the executable's name, with its page variables.
    void writeBook(const bookbuilder::Book& book, const QByteArray& pageVars) {
        swf::SwfWriter::writeFile((app() + "/QORVViewer.swf").toStdString(), bookbuilder::build(book));
        if (!pageVars.isEmpty()) {
            writeFile(app() + "/QORVViewer_Page_img/Page_var.txt", pageVars);
        }
    }
    void writeMovie(const QString& name, const bookbuilder::Book& book) {
        swf::SwfWriter::writeFile((app() + "/" + name).toStdString(), bookbuilder::build(book));
    }

    // Starts the viewer and waits for the movie's first command.
    bool start(const QString& firstCommandLine) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("PATH", dir_.path() + "/bin:" + env.value("PATH"));
        env.insert("XDG_CONFIG_HOME", dir_.path() + "/config");
        env.insert("XDG_DATA_HOME", dir_.path() + "/data");
        env.insert("XDG_DATA_DIRS", dir_.path() + "/data:/usr/local/share:/usr/share");
        viewer_.setProcessEnvironment(env);
        viewer_.setProgram(app() + "/QORVViewer");
        viewer_.setWorkingDirectory(app());
        viewer_.start();
        if (!viewer_.waitForStarted(10000)) {
            return false;
        }
        return waitLine(firstCommandLine, kStartMs);
    }
    void stop() {
        if (viewer_.state() != QProcess::NotRunning) {
            viewer_.kill();
            viewer_.waitForFinished(5000);
        }
    }
    qint64 pid() const { return viewer_.processId(); }
    bool finished(int ms) { return viewer_.state() == QProcess::NotRunning || viewer_.waitForFinished(ms); }

    QStringList lines() {
        log_ += viewer_.readAllStandardError();
        return QString::fromUtf8(log_).split('\n');
    }
    QString log() {
        lines();
        return QString::fromUtf8(log_);
    }
    bool waitLine(const QString& line, int ms) {
        return QTest::qWaitFor([&] { return lines().contains(line); }, ms);
    }

    // The viewer's top-level window whose title is exactly title, once it is shown.
    QString window(const QString& title, int ms = kStepMs) {
        QString found;
        (void)QTest::qWaitFor(
            [&] {
                const QStringList ids =
                    run("xdotool", {"search", "--all", "--onlyvisible", "--pid", QString::number(pid()),
                                    "--name", "^" + QRegularExpression::escape(title) + "$"})
                        .split('\n', Qt::SkipEmptyParts);
                found = ids.isEmpty() ? QString() : ids.last();
                return !found.isEmpty();
            },
            ms);
        return found;
    }
    // Waits for a new active window (not one of seen) with the title, and returns it.
    QString activeWindow(const QString& title, QStringList* seen = nullptr, int ms = kStepMs) {
        QString id;
        const auto fits = [&] {
            return !id.isEmpty() && !(seen && seen->contains(id)) &&
                   run("xdotool", {"getwindowname", id}) == title;
        };
        (void)QTest::qWaitFor(
            [&] {
                id = run("xdotool", {"getactivewindow"});
                return fits();
            },
            ms);
        if (!fits()) {
            return {};
        }
        if (seen) {
            *seen << id;
        }
        return id;
    }
    static void keys(const QString& window, const QStringList& keys) {
        for (const QString& key : keys) {
            run("xdotool", {"key", "--window", window, "--clearmodifiers", key});
        }
    }
    static void type(const QString& window, const QString& text) {
        run("xdotool", {"windowactivate", "--sync", window});
        run("xdotool", {"type", "--delay", "5", text});
    }
    // Answers the save dialog with a path, typed over the suggested name.
    static bool saveAs(const QString& dialog, const QString& path) {
        if (dialog.isEmpty()) {
            return false;
        }
        run("xdotool", {"windowactivate", "--sync", dialog});
        // Keys go to the focused window: wait until the dialog has the focus, so that none is lost while
        // a loaded machine is still handing it over.
        QTest::qWaitFor([&] { return run("xdotool", {"getactivewindow"}).trimmed() == dialog; }, 5000);
        run("xdotool", {"key", "ctrl+a"});
        run("xdotool", {"type", "--delay", "20", path});
        run("xdotool", {"key", "Return"});
        return true;
    }
    // Answers a message box with its default button (Return), as a reader does.
    static bool answer(const QString& box) {
        if (box.isEmpty()) {
            return false;
        }
        run("xdotool", {"windowactivate", "--sync", box});
        run("xdotool", {"key", "Return"});
        return true;
    }

private:
    QTemporaryDir dir_;
    QProcess viewer_;
    QByteArray log_;
};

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
    (void)QTest::qWaitFor(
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(saved).size() > 0; }, kStepMs)) << "nothing saved";
    QImage picture;
    ASSERT_TRUE(QTest::qWaitFor([&] { return picture.load(saved, "JPG"); }, kStepMs));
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
    QTest::qWait(300); // the window manager restacks after the activation
    const QStringList stacking = run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"})
                                     .section('#', 1)
                                     .split(',', Qt::SkipEmptyParts)
                                     .replaceInStrings(" ", "");
    const auto at = [&](const QString& id) {
        return stacking.indexOf("0x" + QString::number(id.toULongLong(), 16));
    };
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
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shelf.started().isEmpty(); }, kStepMs)) << "nothing opened";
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
