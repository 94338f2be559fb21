// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "examples/BookBuilder.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>
#include <utility>
#include <vector>

// The real QORVViewer, started as a process on books written with the SWF writer, on a display with a
// window manager. Everything is observed from outside the process: windows through the X server, dialogs
// answered with keys and clicks like a reader, files on disk, programs started through stand-ins first on
// PATH, and the viewer's output (one debug line per command, also those the movie echoes back, and the
// texts of its message boxes and file dialogs in the log category qorv.dialogs).
namespace desktop {

inline constexpr int kStartMs = 60000;
inline constexpr int kStepMs = 20000;

// Runs a tool and returns its standard output, trimmed; empty when it did not finish within 10 s.
QString run(const QString& program, const QStringList& arguments);

// Saves a picture of the whole screen as <name>.png in the folder QORV_DESKTOP_SHOTS names, to be looked
// at; nothing when it is unset.
void screenshot(const QString& name);

// True when an EWMH window manager runs on the display.
bool windowManagerRuns();

// The debug lines of a command in the main window and in a pop-up.
QString mainLine(const QString& command, const QString& args);
QString childLine(const QString& command, const QString& args);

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

XWindow inspect(const QString& id);
// The window's _NET_WM_STATE atoms, such as "_NET_WM_STATE_MAXIMIZED_VERT" or "_NET_WM_STATE_HIDDEN".
QStringList netState(const QString& id);
bool maximized(const QString& id);
bool minimized(const QString& id);
// Mapped and shown, as xwininfo says.
bool viewable(const QString& id);
// True when the window shows the colour at a point of its client area, as a screenshot has it.
bool shows(const QString& id, const QPoint& at, const QColor& colour);
// Clients from bottom to top, as X window ids in decimal like xdotool prints them.
QStringList stacking();

// A movie driven by the reader's clicks. Step 0's commands are sent from the first frame; each click
// anywhere on the stage moves to the next step and sends its commands. Every frame, each watched root
// variable that holds a value is reported as the command "watch:<name>" with the value, and then
// cleared, so that the same value set again is reported again (the empty text included). The callbacks are
// ExternalInterface functions that send "<name>" with their arguments joined by "|".
inline const QColor kStepBackground{0xF4, 0xF6, 0xFA};
struct StepBook {
    int width = 400;
    int height = 300;
    std::vector<std::vector<std::pair<std::string, std::string>>> steps{};
    std::vector<std::string> watched{};
    std::vector<std::pair<std::string, int>> callbacks{}; // name, number of arguments
    swf::Actions firstFrame{};                            // runs before step 0's commands
    // An input text field over the top of the stage (fieldRect(), in stage pixels) showing this root
    // variable; whenever its text changes the movie sends "field:<name>" with the text. None when empty.
    std::string field{};
    QRect fieldRect() const { return QRect(20, 20, width - 40, 40); }
};
std::vector<std::uint8_t> stepMovie(const StepBook& book);

// The colour of the player page while it says that the book is loading.
inline const QColor kLoadingGround{0xF2, 0xF2, 0xF2};

// The window as the X server shows it now (null when it could not be taken).
QImage grab(const QString& id);

// Pictures of a window, one after the other, each told as what a reader sees: "unpainted" (before the
// program's first paint the X server leaves the area as it was), "grey" (the view before its page's first
// paint), "loading" (the loading display with its text), "movie" (the step movie's stage), "white" (after
// the first paint) or "other".
class WindowPictures {
public:
    // A window opened over the program's own windows, none of them white, may show white only when it
    // paints white itself, even before its first paint shows anything else.
    explicit WindowPictures(bool overOwnWindows = false) : overOwnWindows_(overOwnWindows) {}
    // Takes the window's picture now and returns what it shows; a white one is also saved as a screenshot.
    QString take(const QString& id);
    const QStringList& seen() const { return seen_; }
    // The first picture of the loading display, if one came.
    const QImage& loading() const { return loading_; }

private:
    bool overOwnWindows_;
    QStringList seen_;
    QImage loading_;
};

// The window's client area shows the step movie's stage, painted at the window's present size: its
// middle and the middle of its top edge (the stage fills the height of these windows). A click made
// before then can be lost while the page takes its new size.
bool painted(const QString& id);

// Where a point of the step movie's stage lies in the window's client area, the player showing the whole
// stage in the middle of its area.
QPoint onStage(const QString& id, const StepBook& book, QPointF stagePoint);

// A folder with a copy of the executable (so that the folder is the application folder the commands
// name files in), books, stand-in programs first on PATH, and a mimeapps.list that sends PDF documents
// to the recording stand-in.
class Shelf {
public:
    Shelf();
    ~Shelf();

    QString root() const { return dir_.path(); }
    QString app() const { return dir_.path() + "/app"; }
    QString bin() const { return dir_.path() + "/bin"; }
    QString config() const { return dir_.path() + "/config"; }
    QString startedLog() const { return dir_.path() + "/started.txt"; }
    // One line per program a stand-in was started as: its name and its arguments, separated by blanks.
    QStringList started() const;
    // A stand-in program at path that records how it was started.
    void writeStandIn(const QString& path) const;

    static void writeFile(const QString& path, const QByteArray& data);
    static QByteArray readFile(const QString& path);

    // Writes the book beside the executable under the executable's name, with its page variables.
    void writeBook(const bookbuilder::Book& book, const QByteArray& pageVars);
    void writeBook(const std::vector<std::uint8_t>& movie, const QByteArray& pageVars);
    void writeMovie(const QString& name, const bookbuilder::Book& book);
    void writeMovie(const QString& name, const std::vector<std::uint8_t>& movie);

    // The viewer starts under this locale (LANG; LC_ALL, LC_MESSAGES and LANGUAGE unset) instead of the
    // test's own.
    void setLanguage(const QString& lang) { lang_ = lang; }

    // Starts the viewer (with arguments, if any) and waits for the movie's first command. A wrapper is a
    // command that ends by executing the rest of its arguments (the viewer and its arguments) in its own
    // process, which keeps its process id.
    bool start(const QString& firstCommandLine, const QStringList& arguments = {},
               const QStringList& wrapper = {});
    // Starts the viewer and returns at once, for a test that watches the start itself.
    bool launch(const QStringList& arguments = {}, const QStringList& wrapper = {});
    void stop();
    qint64 pid() const { return viewer_.processId(); }
    bool finished(int ms);
    int exitCode() const { return viewer_.exitCode(); }

    QStringList lines();
    QString log();
    // Drops the output read so far, so that the waits after it see only what comes next.
    void forgetLog() {
        lines();
        log_.clear();
    }
    bool waitLine(const QString& line, int ms = kStepMs);
    // Waits for a line that starts with prefix and returns it (empty when none came).
    QString waitLineStartingWith(const QString& prefix, int ms = kStepMs);

    // The viewer's top-level window whose title is exactly title, once it is shown.
    QString window(const QString& title, int ms = kStepMs);
    // The same now, without waiting: empty while there is none.
    QString shownWindow(const QString& title);
    // Takes pictures of the window with the title from the moment it shows until it shows the step movie
    // and the line has come; false when that did not happen in time. Returns the window's id in id.
    bool watchUntilMovie(WindowPictures& pictures, const QString& title, const QString& line, QString& id);
    // Waits for a new active window (not one of seen) with the title (any title when it is empty), and
    // returns it.
    QString activeWindow(const QString& title, QStringList* seen = nullptr, int ms = kStepMs);

    // Clicks the middle of a window's client area, as a reader clicks a movie.
    static void click(const QString& window);
    // Answers the save or folder dialog with a path, put over the suggested name.
    static bool saveAs(const QString& dialog, const QString& path);
    // Answers a message box with its default button (Return), as a reader does.
    static bool answer(const QString& box);
    // Closes a dialog with Escape: a save dialog is cancelled, the quit question answered "No".
    static bool dismiss(const QString& window);
    // Gives the window the focus and presses a key there, for a window that stays (a movie's menu closed
    // with Escape).
    static void key(const QString& window, const char* key);

private:
    // Gives the window the focus and presses a key there that closes it; true once it is gone. A click
    // while a modal box is still up is lost, and a loaded machine takes its time to take the box down.
    static bool press(const QString& window, const char* key);

    QTemporaryDir dir_;
    QString lang_;
    QProcess viewer_;
    QByteArray log_;
};

// A USB stick for the viewer: an ext2 image in the shelf's folder, holding the files of a folder when one
// is given, mounted at mountPoint through a loop device that the kernel is told is removable. Only root
// can mount it, and it is mounted only in the viewer's own mount namespace, so it goes with the viewer.
struct Stick {
    QString image;
    QString mountPoint;
    QString removableFlag; // a file holding "1", bound over the loop device's "removable"
    // The shell script that mounts it, taking image, mount point and flag as $1, $2 and $3.
    static const QString kPlugIn;
    // The wrapper that starts the viewer in a mount namespace of its own with the stick plugged in.
    QStringList wrapper() const;
    // Plugs it in again into the running viewer's namespace; unplugs it from there.
    bool plugInto(qint64 pid) const;
    bool pullFrom(qint64 pid) const;
};
// An empty stick of sizeMb, or one holding content's files; an empty image path when it could not be made.
Stick makeStick(const Shelf& shelf, int sizeMb, const QString& content = {});

} // namespace desktop
