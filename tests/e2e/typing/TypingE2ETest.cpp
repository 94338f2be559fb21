// SPDX-License-Identifier: GPL-3.0-or-later
// Typing into a movie's text fields as a reader does: keys through the X server (xdotool), Korean through
// the input method of the test environment (ibus with its Hangul engine, 2-set layout), checked by the
// movie's own echo of its fields. Skips without that input method (scripts/test-env.sh starts it).
#include "PlayerFixtures.h"
#include "app/QORVViewerMainFormUnit.h"
#include "core/DebugOutput.h"
#include "platform/linux/LinuxEnvironment.h"
#include "player/RufflePlayer.h"
#include "player/SparePlayer.h"
#include "popup/QORVViewerChildFormunit.h"
#include "tools/swf/SwfWriter.h"
#include "unit/fakes/EventLoopWait.h"
#include "unit/fakes/FakePlatform.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

constexpr int kStartTimeoutMs = 60000;
constexpr int kTimeoutMs = 30000;
const QSize kStage(400, 300);
const QRect kNoteField(10, 10, 380, 50);  // single line, variable "note"
const QRect kMemoField(10, 80, 380, 120); // multiline, variable "memo"

swf::Rect stageRect(const QRect& r) {
    return swf::Rect::pixels(r.x(), r.y(), r.width(), r.height());
}

// Two input text fields bound to "note" and "memo". Every change of either is sent back as
// "watch:note" / "watch:memo" with the new text; setting "saveTo" to a folder makes the movie save the
// note there as note.txt with function_LocalSaveText. With openPopUp, frame 1 opens that movie in a pop-up,
// or the frame openAfterFrames frames later.
std::vector<std::uint8_t> typingMovie(const std::string& openPopUp = {}, int openAfterFrames = 0) {
    swf::SwfWriter movie(swf::Stage{kStage.width(), kStage.height(), 30.0, 8});
    movie.setBackgroundColor(swf::Color::rgb(0xFFFFFF));
    const std::uint16_t font = movie.defineDeviceFont(swf::DeviceFont{.name = "_sans", .language = 3});
    swf::EditText note;
    note.bounds = stageRect(kNoteField);
    note.fontId = font;
    note.fontHeight = swf::twips(30);
    note.color = swf::Color::rgb(0x000000);
    note.variable = "note";
    note.border = true;
    swf::EditText memo = note;
    memo.bounds = stageRect(kMemoField);
    memo.variable = "memo";
    memo.multiline = true;
    memo.wordWrap = true;
    movie.placeObject({.depth = 1, .characterId = movie.defineEditText(note), .name = "noteField"});
    movie.placeObject({.depth = 2, .characterId = movie.defineEditText(memo), .name = "memoField"});

    swf::Actions first;
    for (const char* name : {"note", "memo", "saveTo", "__last_note", "__last_memo"}) {
        first.push({name, ""}).setVariable();
    }
    const std::string popUpForm = "PopUpForm@@@" + openPopUp + "@@@@@@60@@@Typing";
    if (!openPopUp.empty() && openAfterFrames == 0) {
        first.fscommand("function", popUpForm);
    }
    first.push({"__frames", 0}).setVariable();
    first.fscommand("ready", "");
    movie.doAction(first);
    movie.showFrame();

    swf::Actions loop;
    for (const std::string name : {"note", "memo"}) {
        const std::string last = "__last_" + name;
        const swf::Label same = loop.newLabel();
        loop.push(name).getVariable().push(last).getVariable().strictEquals().if_(same);
        loop.push(last).push(name).getVariable().setVariable();
        loop.fscommand("watch:" + name, [&](swf::Actions& a) { a.push(name).getVariable(); });
        loop.bind(same);
    }
    if (!openPopUp.empty() && openAfterFrames > 0) {
        const swf::Label notYet = loop.newLabel();
        loop.push({"__frames", "__frames"}).getVariable().increment().setVariable();
        loop.push("__frames").getVariable().push(openAfterFrames).equals2().not_().if_(notYet);
        loop.fscommand("function", popUpForm);
        loop.bind(notYet);
    }
    const swf::Label noSave = loop.newLabel();
    loop.push("saveTo").getVariable().push("").equals2().if_(noSave);
    loop.fscommand("QORV", [](swf::Actions& a) {
        a.push("function_LocalSaveText@@@").push("note").getVariable().add2();
        a.push("@@@").add2().push("saveTo").getVariable().add2().push("@@@note.txt").add2();
    });
    loop.push({"saveTo", ""}).setVariable();
    loop.bind(noSave);
    movie.doAction(loop);
    movie.showFrame();
    swf::Actions back = loop;
    back.gotoFrame(1).play();
    movie.doAction(back);
    movie.showFrame();
    return movie.finish();
}

bool run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed: %s\n", qPrintable(program), qPrintable(args.join(' ')),
                     process.readAllStandardError().constData());
        return false;
    }
    return true;
}

// Where a test wants a picture of the screen, QORV_TYPING_SHOTS names a folder for it.
void screenshot(const QString& name) {
    const QString folder = qEnvironmentVariable("QORV_TYPING_SHOTS");
    if (!folder.isEmpty()) {
        // The whole screen, window frames included; no X grab that could take the focus from the window.
        QGuiApplication::primaryScreen()->grabWindow(0).save(folder + "/" + name + ".png");
    }
}

// A fresh Hangul engine starts in Latin mode, whatever the row before left it in.
bool resetInputMethod() {
    return run("ibus", {"engine", "xkb:us::eng"}) && run("ibus", {"engine", "hangul"});
}

// Whether the widget that has the keyboard focus takes text from the input method: the web engine asks
// for it once an editable element of the page has the focus.
bool inputMethodEnabled() {
    QObject* focus = QGuiApplication::focusObject();
    if (!focus) {
        return false;
    }
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(focus, &query);
    return query.value(Qt::ImEnabled).toBool();
}

// Where a stage point of the movie lies in the player, which shows the whole stage ("showAll").
QPointF playerPoint(const RufflePlayer* player, QPointF at) {
    const double scale =
        std::min(player->width() / double(kStage.width()), player->height() / double(kStage.height()));
    const QPointF offset((player->width() - kStage.width() * scale) / 2,
                         (player->height() - kStage.height() * scale) / 2);
    return offset + at * scale;
}

// The box in which the page shows the text being composed, as {"text", "x", "y"} in player pixels; empty
// while none shows.
QJsonObject preeditShown(RufflePlayer* player) {
    QString answer;
    bool answered = false;
    player->view()->page()->runJavaScript(
        "(() => { const b = document.getElementById('qorv-preedit');"
        " if (!b || b.style.display === 'none') return '{}';"
        " const r = b.getBoundingClientRect();"
        " return JSON.stringify({ text: b.textContent, x: r.left, y: r.top + r.height / 2 }); })()",
        [&](const QVariant& value) {
            answer = value.toString();
            answered = true;
        });
    (void)testwait::waitFor([&] { return answered; }, kTimeoutMs);
    return QJsonDocument::fromJson(answer.toUtf8()).object();
}

// A press of the mouse at a point of the movie's stage, shown whole in the player, through the X server.
bool clickStage(RufflePlayer* player, QPoint at) {
    const QPoint global = player->mapToGlobal(playerPoint(player, at).toPoint());
    // No "--sync": it waits for a motion, and there is none when the pointer is there already.
    return run("xdotool",
               {"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"});
}

// Counts the key releases that reach the program's windows. Qt hands every key to the input method
// (ibus) and waits for its answer without blocking; when ibus answers one key before Qt has looked, that
// key is delivered at once, ahead of earlier keys still waiting for theirs, so keys typed close together
// can reach the page out of order on a busy machine (ibus' own issue #2486: "Keyboard input gets jumbled
// when typing fast"). A reader's keys come far apart; the test presses each key only once the release of
// the one before has come through, which ibus answers after that key's press.
class KeyReleases : public QObject {
public:
    KeyReleases() { qApp->installEventFilter(this); }
    ~KeyReleases() override { qApp->removeEventFilter(this); }
    int count() const { return count_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyRelease && event->spontaneous() && watched->isWindowType()) {
            ++count_;
        }
        return false;
    }

private:
    int count_ = 0;
};

// Presses and releases each key (an X key name) through the X server, one after the other.
bool pressKeys(const QStringList& keys) {
    KeyReleases releases;
    for (const QString& key : keys) {
        const int before = releases.count();
        if (!run("xdotool", {"key", key}) ||
            !testwait::waitFor([&] { return releases.count() > before; }, kTimeoutMs)) {
            return false;
        }
    }
    return true;
}

// The X key name of a character the rows type: letters are their own names.
QString keyName(QChar c) {
    if (c == ' ') {
        return QStringLiteral("space");
    }
    return c == '!' ? QStringLiteral("exclam") : QString(c);
}

// Steps of a row: "click:note" / "click:memo" puts the caret into that field, "type:abc" types the
// characters, "key:Hangul BackSpace" presses the keys by their X names, "preedit:한" waits until the page
// shows that text being composed at the field, "preedit:" until it shows none.
bool perform(RufflePlayer* player, const QStringList& steps) {
    for (const QString& step : steps) {
        const QString what = step.section(':', 0, 0);
        const QString rest = step.section(':', 1);
        bool ok = false;
        if (what == "click") {
            const QRect field = rest == "memo" ? kMemoField : kNoteField;
            ok = clickStage(player, QPoint(field.left() + 30, field.center().y())) &&
                 testwait::waitFor(inputMethodEnabled, kTimeoutMs);
        } else if (what == "type") {
            QStringList keys;
            for (const QChar c : rest) {
                keys << keyName(c);
            }
            ok = pressKeys(keys);
        } else if (what == "key") {
            ok = pressKeys(rest.split(' '));
        } else if (what == "preedit" && rest.isEmpty()) {
            ok = testwait::waitFor([&] { return preeditShown(player).isEmpty(); }, kTimeoutMs);
        } else if (what == "preedit") {
            QJsonObject shown;
            ok =
                testwait::waitFor([&] { return (shown = preeditShown(player))["text"] == rest; }, kTimeoutMs);
            screenshot("preedit");
            const QRectF field(playerPoint(player, kNoteField.topLeft()),
                               playerPoint(player, kNoteField.bottomRight()));
            const QPointF at(shown["x"].toDouble(), shown["y"].toDouble());
            EXPECT_TRUE(field.contains(at))
                << "the text being composed shows at " << at.x() << ", " << at.y();
        }
        if (!ok) {
            ADD_FAILURE() << "step failed: " << step.toStdString();
            return false;
        }
    }
    return true;
}

// The movie's echoes of one variable, from a window's command lines, in order.
QStringList echoes(const EchoingDebugOutput& debug, const QString& prefix, const QString& variable) {
    const QString head = prefix + "COMMAND: watch:" + variable + "   ARGS: ";
    QStringList values;
    for (const QString& line : debug.lines) {
        if (line.startsWith(head)) {
            values << line.mid(head.size());
        }
    }
    return values;
}

const QString kMainPrefix = QStringLiteral("[TPlayerForm::FlashPlayerFSCommand] ");
const QString kPopUpPrefix = QStringLiteral("[TChildForm::ShockwaveFlash1FSCommand] ");

bool waitForEcho(const EchoingDebugOutput& debug, const QString& prefix, const QString& variable,
                 const QString& expected) {
    return testwait::waitFor(
        [&] {
            const QStringList seen = echoes(debug, prefix, variable);
            return !seen.isEmpty() && seen.last() == expected;
        },
        kTimeoutMs);
}

class TypingE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (!qEnvironmentVariableIsSet("QORV_TEST_IBUS")) {
            GTEST_SKIP() << "no input method in the test environment (source scripts/test-env.sh)";
        }
        ASSERT_TRUE(resetInputMethod());
    }
};

struct TypingRow {
    const char* name;
    QStringList steps;
    const char* variable;
    QString expected;
};

} // namespace

// Each row types into a fresh main window and reads the field back through the movie's echo.
TEST_F(TypingE2E, KeysAndTheInputMethodReachTheMoviesFieldsOnce) {
    const TypingRow rows[] = {
        {"Latin", {"click:note", "type:abc"}, "note", "abc"},
        {"Hangul word",
         {"click:note", "key:Hangul", "type:gks", "preedit:한", "type:rmf", "key:space"},
         "note",
         "한글 "},
        // The Backspace inside the syllable 한 takes its last jamo back (하, then 학), not the Latin
        // letter before it; the one after the Latin letters deletes a letter of the movie's field.
        {"Latin, Hangul and Backspace inside a syllable",
         {"click:note", "type:ab", "key:Hangul", "type:gks", "key:BackSpace", "type:r", "key:Hangul",
          "type:cd", "key:BackSpace"},
         "note",
         "ab학c"},
        // Backspace on a lone jamo leaves the input method nothing to compose: the composition ends
        // there, with nothing shown and nothing typed.
        {"Backspace takes a whole syllable back",
         {"click:note", "type:x", "key:Hangul", "type:g", "preedit:ㅎ", "key:BackSpace",
          "preedit:", "key:Hangul", "type:y"},
         "note",
         "xy"},
        {"Enter in a multiline field",
         {"click:memo", "key:Hangul", "type:gksrmf", "key:Return", "type:dkssud", "key:Hangul"},
         "memo",
         "한글\r안녕"},
    };
    for (const TypingRow& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(resetInputMethod());
        QTemporaryDir dir;
        playerfixtures::save(typingMovie(), dir.path() + "/QORVViewer.swf");
        LinuxEnvironment environment(dir.path() + "/QORVViewer", {});
        EchoingDebugOutput debug;
        TPlayerForm form(environment, debug);
        form.show();
        ASSERT_TRUE(testwait::waitFor([&] { return debug.has("COMMAND: ready"); }, kStartTimeoutMs));
        auto* player = qobject_cast<RufflePlayer*>(form.flashPlayerWidget());
        ASSERT_TRUE(perform(player, row.steps));
        EXPECT_TRUE(waitForEcho(debug, kMainPrefix, row.variable, row.expected))
            << "the movie's " << row.variable
            << " went through: " << echoes(debug, kMainPrefix, row.variable).join(" | ").toStdString();
        screenshot(QString(row.name).replace(' ', '-').replace(',', ""));
        form.hide();
    }
}

// The note a Korean reader typed is saved in the book's code page.
TEST_F(TypingE2E, ATypedKoreanNoteIsSavedInCodePage949) {
    QTemporaryDir dir;
    playerfixtures::save(typingMovie(), dir.path() + "/QORVViewer.swf");
    LinuxEnvironment environment(dir.path() + "/QORVViewer", {});
    EchoingDebugOutput debug;
    TPlayerForm form(environment, debug);
    form.show();
    ASSERT_TRUE(testwait::waitFor([&] { return debug.has("COMMAND: ready"); }, kStartTimeoutMs));
    auto* player = qobject_cast<RufflePlayer*>(form.flashPlayerWidget());
    ASSERT_TRUE(
        perform(player, {"click:note", "key:Hangul", "type:gksrmf", "key:space", "key:Hangul", "type:ok"}));
    ASSERT_TRUE(waitForEcho(debug, kMainPrefix, "note", "한글 ok"))
        << echoes(debug, kMainPrefix, "note").join(" | ").toStdString();

    QDir(dir.path()).mkpath("notes");
    player->SetVariable("saveTo", dir.path() + "/notes");
    ASSERT_TRUE(testwait::waitFor([&] { return debug.has("function_LocalSaveText@@@"); }, kTimeoutMs));
    QFile saved(dir.path() + "/notes/note.txt");
    ASSERT_TRUE(testwait::waitFor([&] { return saved.exists(); }, kTimeoutMs));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), QByteArray("\xC7\xD1\xB1\xDB ok"));
    form.hide();
}

// A pop-up's player takes the input method's text the same way: a new player, and the player prepared for
// the next pop-up, whose page loaded before its window existed.
TEST_F(TypingE2E, APopUpsFieldTakesKoreanFromTheInputMethod) {
    const struct {
        const char* what;
        int openAfterFrames; // the movie runs at 30 frames a second
    } cases[] = {{"a new player", 0}, {"the prepared player", 75}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        playerfixtures::save(typingMovie("typing.swf", c.openAfterFrames), dir.path() + "/QORVViewer.swf");
        playerfixtures::save(typingMovie(), dir.path() + "/typing.swf");
        LinuxEnvironment environment(dir.path() + "/QORVViewer", {});
        EchoingDebugOutput debug;
        TPlayerForm form(environment, debug);
        form.show();
        const SparePlayer* spare = form.findChild<SparePlayer*>();
        ASSERT_NE(spare, nullptr);
        // The pop-up's player starts only once the main movie has run; each start is a whole player's.
        ASSERT_TRUE(
            testwait::waitFor([&] { return debug.has(kMainPrefix + "COMMAND: ready"); }, kStartTimeoutMs));
        if (c.openAfterFrames > 0) {
            ASSERT_TRUE(testwait::waitFor([&] { return spare->holdsOne(); }, kStartTimeoutMs));
        }
        ASSERT_TRUE(testwait::waitFor([&] { return debug.has(kPopUpPrefix + "COMMAND: ready"); },
                                      2 * kStartTimeoutMs))
            << "the pop-up's movie never spoke";
        if (c.openAfterFrames > 0) {
            EXPECT_FALSE(spare->holdsOne()) << "the pop-up did not take the prepared player";
        }
        const QList<TChildForm*> popups = form.findChildren<TChildForm*>();
        ASSERT_EQ(popups.size(), 1);
        ASSERT_TRUE(perform(popups.first()->flashPlayerWidget(),
                            {"click:note", "key:Hangul", "type:gksrmf", "key:Hangul", "type:!"}));
        EXPECT_TRUE(waitForEcho(debug, kPopUpPrefix, "note", "한글!"))
            << echoes(debug, kPopUpPrefix, "note").join(" | ").toStdString();
        EXPECT_TRUE(echoes(debug, kMainPrefix, "note").isEmpty());
        screenshot(c.openAfterFrames > 0 ? "pop-up-prepared" : "pop-up");
        form.hide();
    }
}

// A reader who pauses inside the second syllable: the movie has taken the first one by then, and the
// syllable being composed must still show, and be completed by the next key. ibus takes "한" back as an
// empty preedit right before committing it; the web engine used to act on that a turn of the event loop
// late and cancel the next syllable's composition instead.
TEST_F(TypingE2E, TheSyllableBeingComposedSurvivesAPause) {
    for (const char* window : {"first", "second"}) {
        SCOPED_TRACE(window);
        ASSERT_TRUE(resetInputMethod());
        QTemporaryDir dir;
        playerfixtures::save(typingMovie(), dir.path() + "/QORVViewer.swf");
        LinuxEnvironment environment(dir.path() + "/QORVViewer", {});
        EchoingDebugOutput debug;
        TPlayerForm form(environment, debug);
        form.show();
        ASSERT_TRUE(testwait::waitFor([&] { return debug.has("COMMAND: ready"); }, kStartTimeoutMs));
        auto* player = qobject_cast<RufflePlayer*>(form.flashPlayerWidget());
        ASSERT_TRUE(perform(player, {"click:note", "key:Hangul", "type:gksrm"}));
        ASSERT_TRUE(waitForEcho(debug, kMainPrefix, "note", "한"));
        ASSERT_TRUE(perform(player, {"preedit:그", "type:f", "preedit:글", "key:space"}));
        EXPECT_TRUE(waitForEcho(debug, kMainPrefix, "note", "한글 "))
            << echoes(debug, kMainPrefix, "note").join(" | ").toStdString();
        form.hide();
    }
}
