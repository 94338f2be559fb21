// SPDX-License-Identifier: GPL-3.0-or-later
#include "Desktop.h"

#include "tools/swf/SwfWriter.h"
#include "unit/fakes/EventLoopWait.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace desktop {

// Output is read only after the tool exits, so a tool that hangs past 10 s gives an empty string
// even if it printed something. It is killed and reaped first. The exit code is not looked at: a
// failing tool's output is returned as it is.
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

// The folder is made first, nested folders included. "-window root" takes the whole screen, not
// one window.
void screenshot(const QString& name) {
    const QString folder = qEnvironmentVariable("QORV_DESKTOP_SHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        run(QStringLiteral("import"), {"-window", "root", folder + "/" + name + ".png"});
    }
}

// The root window names the window manager's check window; a window manager that has gone leaves the
// property behind, so the check window itself must still be there.
bool windowManagerRuns() {
    // The id is whatever follows the first "# " in xprop's answer, such as "0x400001" from "...
    // window id # 0x400001". A root without the property has no "# ", so the id is empty and the
    // answer is false without a second query.
    const QString root = run(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"});
    const QString id = root.section("# ", 1).trimmed();
    return !id.isEmpty() &&
           run(QStringLiteral("xprop"), {"-id", id, "_NET_SUPPORTING_WM_CHECK"}).contains("window id");
}

// Waits compare whole lines, so this text must match the viewer's output exactly, including the
// three blanks before ARGS.
QString mainLine(const QString& command, const QString& args) {
    return "[TPlayerForm::FlashPlayerFSCommand] COMMAND: " + command + "   ARGS: " + args;
}

QString childLine(const QString& command, const QString& args) {
    return "[TChildForm::ShockwaveFlash1FSCommand] COMMAND: " + command + "   ARGS: " + args;
}

// "png:-" makes import write the PNG to standard output.
QImage grab(const QString& id) {
    QProcess import;
    import.start(QStringLiteral("import"), {"-window", id, "png:-"});
    if (!import.waitForFinished(10000)) {
        import.kill();
        import.waitForFinished();
        return {};
    }
    // Converted to RGB32 so that take() can read every scanline as QRgb values. It is a null image
    // when the tool timed out or the data was not a PNG.
    return QImage::fromData(import.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

// Every pixel is counted into four independent tallies; one pixel can fall into several, such as a
// dark pixel that is also white-free ground. The class is then chosen by the first test in a fixed
// order that fits.
QString WindowPictures::take(const QString& id) {
    const QImage image = grab(id);
    qint64 ground = 0, white = 0, dark = 0, stage = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(line[x]);
            ground += c == kLoadingGround;
            white += c == QColor(Qt::white);
            // Dark means grey value below 128, which is how the loading text is told from the
            // plain ground.
            dark += qGray(line[x]) < 128; // text
            stage += c == kStepBackground;
        }
    }
    // For a null picture every count is 0 and the divisor is 1, so every ratio is 0 and the result
    // is "unpainted" or "other", never a division by zero.
    const double all = image.isNull() ? 1.0 : double(image.width()) * image.height();
    // Strictly more than half. For a 400x300 window that is over 60000 of the 120000 pixels.
    const auto most = [&](qint64 count) { return double(count) / all > 0.5; };
    // White counts as a real white paint only after an earlier picture of this object showed grey
    // or loading, or when the window opens over the program's own windows. Before that, white is
    // whatever the X server left in the area.
    const bool painted = overOwnWindows_ || seen_.contains(QStringLiteral("grey")) ||
                         seen_.contains(QStringLiteral("loading"));
    QString what;
    // White is tested first, so a mostly white picture after a paint is never taken for anything
    // else.
    if (most(white) && painted) {
        what = QStringLiteral("white");
        screenshot(QStringLiteral("window-white"));
    } else if (!painted && !most(ground)) {
        what = QStringLiteral("unpainted");
    } else if (most(ground) && double(dark) / all > 0.0005) {
        what = QStringLiteral("loading");
        // Only the first loading picture is kept, and only it is saved as a screenshot.
        if (loading_.isNull()) {
            loading_ = image;
            screenshot(QStringLiteral("loading"));
        }
    } else if (most(ground)) {
        what = QStringLiteral("grey");
    } else if (most(stage)) {
        what = QStringLiteral("movie");
    } else {
        what = QStringLiteral("other");
    }
    // Every result is recorded, because the painted test above depends on the earlier ones.
    seen_ << what;
    return what;
}

// A field missing from xwininfo's output reads as 0, so a vanished window gives an empty rectangle
// at the origin.
XWindow inspect(const QString& id) {
    XWindow w{id, {}, {}};
    const QString info = run(QStringLiteral("xwininfo"), {"-id", id});
    const auto field = [&](const char* name) {
        const QRegularExpression re(QString::fromLatin1(name) + QStringLiteral(":\\s+(-?\\d+)"));
        return re.match(info).captured(1).toInt();
    };
    w.client = QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
                     field("Height"));
    // _NET_FRAME_EXTENTS lists left, right, top, bottom, the order of Frame's fields. Without the
    // property the frame stays all zero.
    const QString extents = run(QStringLiteral("xprop"), {"-id", id, "_NET_FRAME_EXTENTS"});
    const QRegularExpression numbers(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"));
    const QRegularExpressionMatch m = numbers.match(extents);
    if (m.hasMatch()) {
        w.frame = {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                   m.captured(4).toInt()};
    }
    return w;
}

QStringList netState(const QString& id) {
    const QString state = run(QStringLiteral("xprop"), {"-id", id, "_NET_WM_STATE"});
    // Takes the text after "=", splits it at commas and removes blanks, so "= A, B" gives {"A",
    // "B"}. Without the property there is no "=" and the list is empty.
    return state.section('=', 1).split(',', Qt::SkipEmptyParts).replaceInStrings(" ", "");
}

bool maximized(const QString& id) {
    const QStringList state = netState(id);
    // Both directions must be set; a window maximized in one direction only is not counted.
    return state.contains("_NET_WM_STATE_MAXIMIZED_VERT") && state.contains("_NET_WM_STATE_MAXIMIZED_HORZ");
}

bool minimized(const QString& id) {
    return netState(id).contains("_NET_WM_STATE_HIDDEN");
}

bool viewable(const QString& id) {
    return run(QStringLiteral("xwininfo"), {"-id", id}).contains("Map State: IsViewable");
}

bool shows(const QString& id, const QPoint& at, const QColor& colour) {
    // The point is made absolute by adding the client area's screen position. One pixel is then
    // cropped from a picture of the whole screen, so it shows whatever is on top there.
    const QPoint onScreen = inspect(id).client.topLeft() + at;
    const QString pixel = run(QStringLiteral("import"),
                              {"-window", "root", "-crop",
                               QStringLiteral("1x1+%1+%2").arg(onScreen.x()).arg(onScreen.y()), "txt:-"});
    // "# ImageMagick pixel enumeration: 1,1,65535,srgb" (ImageMagick 6; 7 writes the lowest value too:
    // "1,1,0,65535,srgb") and "0,0: (64250,64250,64250)  #FAFAFAFAFAFA grey98": the tuple in the header's
    // range, since a colour with a name is not written as srgb().
    const QRegularExpressionMatch m =
        QRegularExpression(
            QStringLiteral("enumeration: \\d+,\\d+,(?:\\d+,)?(\\d+),.*\\n0,0: *\\((\\d+),(\\d+),(\\d+)"))
            .match(pixel);
    // Channels are scaled from the header's range to 0..255 with rounding. With range 65535, a
    // value of 64250 gives (64250*255+32767)/65535 = 250, that is 0xFA.
    const int range = m.captured(1).toInt();
    const auto channel = [&](int i) {
        // With no match the range is 0 and the channel is -1, which avoids a division by zero.
        return range > 0 ? (m.captured(i).toInt() * 255 + range / 2) / range : -1;
    };
    // hasMatch is tested first, so the colour is only built from a real match.
    return m.hasMatch() && QColor(channel(2), channel(3), channel(4)) == colour;
}

QStringList stacking() {
    QStringList ids;
    // The hex ids follow the "#" and are turned into decimal to compare with xdotool's ids, so
    // "0x1e00007" becomes "31457287".
    const QStringList hex = run(QStringLiteral("xprop"), {"-root", "_NET_CLIENT_LIST_STACKING"})
                                .section('#', 1)
                                .split(',', Qt::SkipEmptyParts);
    for (const QString& h : hex) {
        ids << QString::number(h.trimmed().toULongLong(nullptr, 16));
    }
    return ids;
}

std::vector<std::uint8_t> stepMovie(const StepBook& book) {
    // The background and the hit shape use kStepBackground's value, which is what painted() and
    // WindowPictures look for on screen.
    swf::SwfWriter movie(swf::Stage{book.width, book.height, 30.0, 8});
    movie.setBackgroundColor(swf::Color::rgb(0xF4F6FA)); // kStepBackground
    // The whole stage is the button's hit area; it shows nothing.
    const std::uint16_t area =
        movie.defineShape({{swf::Rect::pixels(0, 0, book.width, book.height), swf::Color::rgb(0xF4F6FA)}});
    // The button has only a hit record, so it is invisible. Releasing the mouse anywhere on the
    // stage moves to the next frame, which is the next step.
    swf::Button next;
    next.records.push_back({area, 1, swf::kButtonHit, {}});
    swf::Actions advance;
    advance.nextFrame();
    next.actions.push_back({swf::kOnRelease, advance});
    movie.placeObject({.depth = 1, .characterId = movie.defineButton(next)});
    // The text field is only built when the book names a variable for it.
    if (!book.field.empty()) {
        swf::EditText field;
        const QRect r = book.fieldRect();
        field.bounds = swf::Rect::pixels(0, 0, r.width(), r.height());
        field.fontId = movie.defineDeviceFont(swf::DeviceFont{.name = "_sans", .language = 3});
        field.fontHeight = swf::twips(24);
        field.color = swf::Color::rgb(0x000000);
        field.variable = book.field;
        field.border = true;
        // Above the button, so that a click into it puts the caret there instead of turning the page.
        movie.placeObject({.depth = 2,
                           .characterId = movie.defineEditText(field),
                           .matrix = swf::Matrix::translate(swf::twips(r.x()), swf::twips(r.y()))});
    }

    // A copy of the book's first-frame actions gets the callbacks appended, so they are registered
    // before step 0's commands run.
    swf::Actions first = book.firstFrame;
    for (const auto& [name, count] : book.callbacks) {
        first.append(bookbuilder::echoCallback(name, "__called_" + name, count));
    }
    // _root.onEnterFrame = function () { ...report and clear each watched variable... };
    swf::Actions report;
    // Both the variable and its shadow __last_ start as "". The frame handler sends "field:" only
    // when they differ and then copies the text into the shadow. Typing "a" sends "a" once, and
    // the next frames stay silent until the text changes again.
    if (!book.field.empty()) {
        const std::string text = "_root." + book.field;
        const std::string last = "_root.__last_" + book.field;
        first.push({text, ""}).setVariable().push({last, ""}).setVariable();
        const swf::Label same = report.newLabel();
        report.push(text).getVariable().push(last).getVariable().strictEquals().if_(same);
        report.push(last).push(text).getVariable().setVariable();
        report.fscommand("field:" + book.field, [&](swf::Actions& a) { a.push(text).getVariable(); });
        report.bind(same);
    }
    // A watched variable that is strictly undefined is skipped. Any other value, the empty text
    // included, is sent and then reset to undefined, so the next frame sees it as unset.
    for (const std::string& name : book.watched) {
        const std::string path = "_root." + name;
        const swf::Label unset = report.newLabel();
        report.push(path).getVariable().push(swf::Undefined{}).strictEquals().if_(unset);
        report.fscommand("watch:" + name, [&](swf::Actions& a) { a.push(path).getVariable(); });
        report.push({path, swf::Undefined{}}).setVariable();
        report.bind(unset);
    }
    // Pushes _root, the member name and the function, then setMember, which assigns
    // _root.onEnterFrame = function; the handler runs every frame.
    first.push("_root").getVariable().push("onEnterFrame");
    first.defineFunction2(swf::Function2{}, report);
    first.setMember();

    // There is one frame per step, and only frame 0 carries the set-up actions. The stop() ends
    // each frame's script so that playback waits for the next click.
    for (std::size_t i = 0; i < book.steps.size(); ++i) {
        swf::Actions script = i == 0 ? first : swf::Actions{};
        for (const auto& [command, args] : book.steps[i]) {
            script.fscommand(command, args);
        }
        script.stop();
        movie.doAction(script);
        movie.showFrame();
    }
    return movie.finish();
}

// Polls two pixels, the middle and two pixels below the top edge's middle, until both show the
// stage colour or kStepMs runs out.
bool painted(const QString& id) {
    return testwait::waitFor(
        [&] {
            const QSize size = inspect(id).client.size();
            return shows(id, {size.width() / 2, size.height() / 2}, kStepBackground) &&
                   shows(id, {size.width() / 2, 2}, kStepBackground);
        },
        kStepMs);
}

QPoint onStage(const QString& id, const StepBook& book, QPointF stagePoint) {
    const QSize client = inspect(id).client.size();
    // The stage is scaled to fit whole and centred. For an 800x450 client and a 400x300 stage, the
    // scale is min(2, 1.5) = 1.5 and the offset is (100, 0). Stage point (200, 150) then lands at
    // (400, 225).
    const double scale = std::min(client.width() / double(book.width), client.height() / double(book.height));
    const QPointF offset((client.width() - book.width * scale) / 2,
                         (client.height() - book.height * scale) / 2);
    return (offset + stagePoint * scale).toPoint();
}

Shelf::Shelf() {
    QDir().mkpath(app());
    const QString exe = app() + "/QORVViewer";
    // A hard link is tried first and the file is copied when linking fails, for example across
    // file systems. Either way the folder holds the program under the name "QORVViewer".
    if (::link(QORV_VIEWER_EXE, QFile::encodeName(exe).constData()) != 0) {
        QFile::copy(QStringLiteral(QORV_VIEWER_EXE), exe);
    }
    QDir().mkpath(bin());
    QDir().mkpath(config());
    QDir().mkpath(dir_.path() + "/data/applications");
    const QString recorder = bin() + "/recorder";
    // xdg-open is a symbolic link to the recorder. The script logs basename "$0", so it records
    // "xdg-open" with its arguments, and "recorder" when started through the .desktop entry.
    writeStandIn(recorder);
    QFile::link(recorder, bin() + "/xdg-open");
    writeFile(dir_.path() + "/data/applications/recorder.desktop",
              "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + QFile::encodeName(recorder) +
                  " %f\nMimeType=application/pdf;\n");
    writeFile(config() + "/mimeapps.list", "[Default Applications]\napplication/pdf=recorder.desktop\n");
}

Shelf::~Shelf() {
    // On a failed test, a picture of the screen and the viewer's whole output go to stderr before
    // the viewer is killed.
    if (::testing::Test::HasFailure()) {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        const QString shot =
            QDir::tempPath() + "/qorv-failed-" + QString::fromUtf8(test ? test->name() : "test") + ".png";
        run("import", {"-window", "root", shot});
        std::fprintf(stderr, "screen at the failure: %s\n", QFile::encodeName(shot).constData());
        std::fprintf(stderr, "--- the viewer's output ---\n%s--- end of the viewer's output ---\n",
                     log().toLocal8Bit().constData());
    }
    stop();
}

void Shelf::writeStandIn(const QString& path) const {
    // The script appends its own name and arguments as one line to startedLog(). Permissions are
    // read, write and execute for the owner only.
    writeFile(path, "#!/bin/sh\nprintf '%s\\n' \"$(basename \"$0\") $*\" >> \"" +
                        QFile::encodeName(startedLog()) + "\"\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

QStringList Shelf::started() const {
    QFile f(startedLog());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts)
                                       : QStringList();
}

void Shelf::writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // ASSERT_TRUE fails the test and returns from this function, so nothing is written when the
    // file cannot be opened.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(data);
}

QByteArray Shelf::readFile(const QString& path) {
    QFile f(path);
    // An unreadable or missing file reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Shelf::writeBook(const bookbuilder::Book& book, const QByteArray& pageVars) {
    writeBook(bookbuilder::build(book), pageVars);
}

void Shelf::writeBook(const std::vector<std::uint8_t>& movie, const QByteArray& pageVars) {
    // The movie takes the executable's name with ".swf". Page variables are only written when
    // given, into QORVViewer_Page_img/Page_var.txt.
    writeMovie("QORVViewer.swf", movie);
    if (!pageVars.isEmpty()) {
        writeFile(app() + "/QORVViewer_Page_img/Page_var.txt", pageVars);
    }
}

void Shelf::writeMovie(const QString& name, const bookbuilder::Book& book) {
    writeMovie(name, bookbuilder::build(book));
}

void Shelf::writeMovie(const QString& name, const std::vector<std::uint8_t>& movie) {
    // The name may hold subfolders; they are created below app() first.
    QDir().mkpath(QFileInfo(app() + "/" + name).absolutePath());
    swf::SwfWriter::writeFile((app() + "/" + name).toStdString(), movie);
}

bool Shelf::start(const QString& firstCommandLine, const QStringList& arguments, const QStringList& wrapper) {
    // launch() must succeed before the wait; the wait then runs up to kStartMs for that exact
    // line.
    return launch(arguments, wrapper) && waitLine(firstCommandLine, kStartMs);
}

bool Shelf::launch(const QStringList& arguments, const QStringList& wrapper) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", bin() + ":" + env.value("PATH"));
    env.insert("XDG_CONFIG_HOME", config());
    env.insert("XDG_DATA_HOME", dir_.path() + "/data");
    env.insert("XDG_CACHE_HOME", dir_.path() + "/cache");
    env.insert("XDG_DATA_DIRS", dir_.path() + "/data:/usr/local/share:/usr/share");
    // A test may ask for more categories through its own environment.
    const QString moreRules = env.value("QT_LOGGING_RULES");
    // The qorv.dialogs debug category is always on; the test's own rules follow after a ";".
    env.insert("QT_LOGGING_RULES",
               "qorv.dialogs.debug=true" + (moreRules.isEmpty() ? QString() : ";" + moreRules));
    if (!lang_.isEmpty()) {
        env.insert("LANG", lang_);
        // These variables take precedence over LANG, so they are removed for LANG to take effect.
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) {
            env.remove(QString::fromLatin1(name));
        }
    }
    QDir().mkpath(dir_.path() + "/tmp");
    // Temporary files stay in the shelf's folder and go away with it.
    env.insert("TMPDIR", dir_.path() + "/tmp");
    viewer_.setProcessEnvironment(env);
    // With no wrapper the program is the viewer itself; otherwise it is the wrapper's first word,
    // and the viewer and its arguments follow.
    const QStringList command = wrapper + QStringList{app() + "/QORVViewer"} + arguments;
    viewer_.setProgram(command.first());
    viewer_.setArguments(command.mid(1));
    viewer_.setWorkingDirectory(app());
    viewer_.start();
    return viewer_.waitForStarted(10000);
}

void Shelf::stop() {
    // Killed without a graceful quit, then waited for up to 5 s.
    if (viewer_.state() != QProcess::NotRunning) {
        viewer_.kill();
        viewer_.waitForFinished(5000);
    }
}

bool Shelf::finished(int ms) {
    // True at once when the viewer has already exited.
    return viewer_.state() == QProcess::NotRunning || viewer_.waitForFinished(ms);
}

QStringList Shelf::lines() {
    // Only standard error is collected, and it is kept in log_ across calls. The last element may
    // be an unfinished line or empty.
    log_ += viewer_.readAllStandardError();
    return QString::fromUtf8(log_).split('\n');
}

QString Shelf::log() {
    lines();
    return QString::fromUtf8(log_);
}

bool Shelf::waitLine(const QString& line, int ms) {
    // A line matches only when it is equal as a whole.
    return testwait::waitFor([&] { return lines().contains(line); }, ms);
}

QString Shelf::waitLineStartingWith(const QString& prefix, int ms) {
    QString found;
    (void)testwait::waitFor(
        [&] {
            // The earliest matching line in the log wins. If none comes within ms, found stays
            // empty.
            for (const QString& line : lines()) {
                if (line.startsWith(prefix)) {
                    found = line;
                    return true;
                }
            }
            return false;
        },
        ms);
    return found;
}

QString Shelf::shownWindow(const QString& title) {
    // Compared by the window's UTF-8 name: xdotool's search by name reads the Latin-1 WM_NAME, which
    // holds no Hangul.
    const QStringList ids =
        run("xdotool", {"search", "--all", "--onlyvisible", "--pid", QString::number(pid())})
            .split('\n', Qt::SkipEmptyParts);
    // Searched from the end of xdotool's list; the first window whose UTF-8 name equals title is
    // returned, or empty when none does.
    for (auto id = ids.crbegin(); id != ids.crend(); ++id) {
        if (run("xdotool", {"getwindowname", *id}) == title) {
            return *id;
        }
    }
    return {};
}

bool Shelf::watchUntilMovie(WindowPictures& pictures, const QString& title, const QString& line,
                            QString& id) {
    id.clear();
    return testwait::waitFor(
        [&] {
            // The first poll that finds the window only records the id. Pictures start at the next
            // poll, so that every picture is of a known window.
            if (id.isEmpty()) {
                id = shownWindow(title);
                return false;
            }
            // The line is checked before the picture, and a picture is taken on every poll either
            // way, so the sequence in pictures is complete.
            const bool came = lines().contains(line);
            return pictures.take(id) == QStringLiteral("movie") && came;
        },
        kStartMs);
}

QString Shelf::window(const QString& title, int ms) {
    QString found;
    (void)testwait::waitFor(
        [&] {
            found = shownWindow(title);
            return !found.isEmpty();
        },
        ms);
    return found;
}

QString Shelf::activeWindow(const QString& title, QStringList* seen, int ms) {
    QString id;
    // A candidate needs an id, must not be among the windows already seen, and must have the title
    // when one is given.
    const auto fits = [&] {
        return !id.isEmpty() && !(seen && seen->contains(id)) &&
               (title.isEmpty() || run("xdotool", {"getwindowname", id}) == title);
    };
    (void)testwait::waitFor(
        [&] {
            id = run("xdotool", {"getactivewindow"});
            return fits();
        },
        ms);
    // Checked again because the wait may have run out on a window that does not fit.
    if (!fits()) {
        return {};
    }
    // Recorded, so the next call waits for a window other than this one.
    if (seen) {
        *seen << id;
    }
    return id;
}

void Shelf::click(const QString& window) {
    const XWindow w = inspect(window);
    // The coordinates are relative to the window, and the point is the middle of its client area.
    run("xdotool", {"mousemove", "--window", window, QString::number(w.client.width() / 2),
                    QString::number(w.client.height() / 2), "click", "1"});
}

namespace {

// Keys go to the focused window: wait until the window has the focus, so that none is lost while a
// loaded machine is still handing it over.
void focus(const QString& window) {
    // --sync waits for the activation; the poll then waits up to 5 s until X reports the window as
    // active.
    run("xdotool", {"windowactivate", "--sync", window});
    (void)testwait::waitFor([&] { return run("xdotool", {"getactivewindow"}).trimmed() == window; }, 5000);
}

} // namespace

bool Shelf::saveAs(const QString& dialog, const QString& path) {
    if (dialog.isEmpty()) {
        return false;
    }
    // Pasted, not typed: a key typed while the dialog's completer pops up can be lost, and a path is
    // long. xclip owns the clipboard in the background until the next owner takes it.
    QProcess clip;
    // xclip reads the path from standard input. Closing the channel ends its input so that the
    // foreground xclip can exit.
    clip.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-i"});
    clip.write(path.toUtf8());
    clip.closeWriteChannel();
    if (!clip.waitForFinished(10000)) {
        return false;
    }
    focus(dialog);
    // ctrl+a selects the suggested name, ctrl+v replaces it with the path and Return accepts.
    run("xdotool", {"key", "ctrl+a", "ctrl+v", "Return"});
    return true;
}

bool Shelf::press(const QString& window, const char* key) {
    if (window.isEmpty()) {
        return false;
    }
    Shelf::key(window, key);
    // Success means the window was no longer viewable within kStepMs.
    return testwait::waitFor([&] { return !viewable(window); }, kStepMs);
}

void Shelf::key(const QString& window, const char* key) {
    focus(window);
    run("xdotool", {"key", key});
}

bool Shelf::answer(const QString& box) {
    return press(box, "Return");
}

bool Shelf::dismiss(const QString& window) {
    return press(window, "Escape");
}

// set -e stops at the first failing command. ${loop#/dev/} turns "/dev/loop3" into "loop3", the
// folder name under /sys/block.
const QString Stick::kPlugIn =
    QStringLiteral("set -e; mount -o loop \"$1\" \"$2\"; loop=$(losetup -j \"$1\" | cut -d: -f1); "
                   "mount --bind \"$3\" /sys/block/${loop#/dev/}/removable");

QStringList Stick::wrapper() const {
    // "sh" becomes $0, and image, mount point and flag become $1 to $3. The caller's viewer
    // command is appended after them, so "shift 3" leaves it as "$@", and exec runs it in the same
    // process. Private propagation keeps the mount out of the rest of the machine.
    return {"unshare", "-m",  "--propagation", "private",    "sh", "-c", kPlugIn + "; shift 3; exec \"$@\"",
            "sh",      image, mountPoint,      removableFlag};
}

// Entering the viewer's mount namespace also takes its root and folder (-r, -w): in a chroot, such as the
// Debian 13 root, the namespace's own root is the machine's, where the stick's path means nothing.
bool Stick::plugInto(qint64 pid) const {
    // The same script runs inside the viewer's mount namespace; it succeeds only when the script
    // exits with 0.
    return QProcess::execute("nsenter", {"-t", QString::number(pid), "-m", "-r", "-w", "sh", "-c", kPlugIn,
                                         "sh", image, mountPoint, removableFlag}) == 0;
}

bool Stick::pullFrom(qint64 pid) const {
    // Only the mount is undone.
    return QProcess::execute("nsenter",
                             {"-t", QString::number(pid), "-m", "-r", "-w", "umount", mountPoint}) == 0;
}

Stick makeStick(const Shelf& shelf, int sizeMb, const QString& content) {
    // All three paths lie in the shelf's folder, so they go when the shelf does.
    Stick stick{shelf.root() + "/stick.img", shelf.root() + "/stick", shelf.root() + "/one"};
    QDir().mkpath(stick.mountPoint);
    Shelf::writeFile(stick.removableFlag, "1\n");
    QFile f(stick.image);
    QStringList mkfs = {"-q", "-F"};
    if (!content.isEmpty()) {
        mkfs << "-d" << content;
    }
    // The steps run in order and stop at the first failure: open, size the image to sizeMb MiB (16
    // gives 16777216 bytes), then make the file system. "-d" fills it from content's folder.
    if (!f.open(QIODevice::WriteOnly) || !f.resize(qint64(sizeMb) * 1024 * 1024) ||
        QProcess::execute("mkfs.ext2", mkfs << stick.image) != 0) {
        // An empty image path tells the caller that the stick could not be made.
        stick.image.clear();
    }
    return stick;
}

} // namespace desktop
