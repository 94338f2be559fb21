// SPDX-License-Identifier: GPL-3.0-or-later
// The main window started on a broken installation or a broken book: it opens, shows what is wrong in
// the player's place, and stays in the reader's hands (it answers, it asks before closing).

#include "PlayerFixtures.h"
#include "app/QORVViewerMainFormUnit.h"
#include "core/DebugOutput.h"
#include "platform/linux/LinuxEnvironment.h"
#include "unit/fakes/EventLoopWait.h"
#include "unit/fakes/FakePlatform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// Asks the page one question at a time until answer says it is the one wanted. The answers arrive
// later through the event loop, possibly after this returns or with the page gone, so they go to state
// shared with the callback, never to this function's locals.
template <typename Answer>
bool waitForPageAnswer(QWebEngineView* view,
                       const std::function<void(QWebEnginePage*, std::function<void(Answer)>)>& ask,
                       const std::function<bool(const Answer&)>& wanted, Answer* result = nullptr) {
    struct State {
        bool asking = false;
        bool done = false;
        Answer last{};
    };
    const auto state = std::make_shared<State>();
    const bool found = testwait::waitFor(
        [&] {
            if (!state->asking) {
                state->asking = true;
                ask(view->page(), [state, wanted](Answer a) {
                    state->asking = false;
                    state->last = a;
                    state->done = state->done || wanted(a);
                });
            }
            testwait::wait(20);
            return state->done;
        },
        20000);
    if (result) {
        *result = state->last;
    }
    return found;
}

// The text the player's page shows, once it holds part; empty if it never does.
QString waitForPageText(TPlayerForm& form, const QString& part) {
    auto* view = form.flashPlayerWidget()->findChild<QWebEngineView*>();
    QString text;
    const bool found = view && waitForPageAnswer<QString>(
                                   view,
                                   [](QWebEnginePage* page, std::function<void(QString)> answer) {
                                       page->toPlainText([answer](const QString& t) { answer(t); });
                                   },
                                   [part](const QString& t) { return t.contains(part); }, &text);
    return found ? text : QString();
}

// Waits until the movie has been handed to Ruffle and the page still runs scripts.
bool waitForPlayerElement(TPlayerForm& form) {
    auto* view = form.flashPlayerWidget()->findChild<QWebEngineView*>();
    return view && waitForPageAnswer<bool>(
                       view,
                       [](QWebEnginePage* page, std::function<void(bool)> answer) {
                           page->runJavaScript(QStringLiteral("!!document.querySelector('ruffle-player')"),
                                               [answer](const QVariant& v) { answer(v.toBool()); });
                       },
                       [](const bool& present) { return present; });
}

// Answers the quit question with No, then with Yes: the window must still be the reader's.
void expectTheQuitQuestion(TPlayerForm& form) {
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        QString question;
        auto* timer = new QTimer;
        QObject::connect(timer, &QTimer::timeout, [timer, answer, &question] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                question = box->text();
                timer->stop();
                timer->deleteLater();
                box->button(answer)->click();
            }
        });
        timer->start(20);
        form.close();
        EXPECT_EQ(question, QStringLiteral("종료하시겠습니까?"));
        EXPECT_EQ(form.isVisible(), answer == QMessageBox::No);
    }
}

// A book folder with a page-variable file; the movie is written by the test.
struct Book {
    Book() {
        QDir(dir.path()).mkpath("QORVViewer_Page_img");
        QFile vars(dir.path() + "/QORVViewer_Page_img/Page_var.txt");
        vars.open(QIODevice::WriteOnly);
        vars.write("&title=Broken&\r\n&width=640&\r\n&height=480&\r\n");
    }
    QString exe() const { return dir.path() + "/QORVViewer"; }
    QString movie() const { return dir.path() + "/QORVViewer.swf"; }
    QTemporaryDir dir;
};

class PlayerFilesFolder {
public:
    // A copy of the player's files without one of them; the program is pointed at it.
    explicit PlayerFilesFolder(const QString& leftOut) : saved_(qgetenv("QORV_RUFFLE_DIR")) {
        const QDir from(QString::fromLocal8Bit(saved_));
        for (const QString& name : from.entryList(QDir::Files)) {
            if (name != leftOut) {
                QFile::copy(from.filePath(name), copy_.filePath(name));
            }
        }
        qputenv("QORV_RUFFLE_DIR", copy_.path().toLocal8Bit());
    }
    ~PlayerFilesFolder() { qputenv("QORV_RUFFLE_DIR", saved_); }
    PlayerFilesFolder(const PlayerFilesFolder&) = delete;
    PlayerFilesFolder& operator=(const PlayerFilesFolder&) = delete;
    QString path() const { return copy_.path(); }

private:
    QByteArray saved_;
    QTemporaryDir copy_;
};

} // namespace

// Each file the player cannot start without: the window opens with the book's title and says in the
// player's place which file is missing from where; the book's movie is not tried.
TEST(FaultsE2E, MissingPlayerFileIsNamedInTheWindow) {
    ASSERT_FALSE(qgetenv("QORV_RUFFLE_DIR").isEmpty());
    for (const char* file : {"ruffle.js", "qorv-player.html", "qorv-player.js", "qorv-ruffle-options.js",
                             "qorv-ime.js", "qorv-menu.js", "qorv-bootstrap.swf"}) {
        SCOPED_TRACE(file);
        Book book;
        playerfixtures::save(playerfixtures::quietMovie(), book.movie());
        PlayerFilesFolder files{QLatin1String(file)};
        EchoingDebugOutput debug;
        LinuxEnvironment environment(book.exe(), {});
        TPlayerForm form(environment, debug);
        form.show();

        const QString message = QStringLiteral("The player's files are missing from %1: %2")
                                    .arg(files.path(), QLatin1String(file));
        EXPECT_FALSE(waitForPageText(form, message).isEmpty()) << debug.lines.join('\n').toStdString();
        EXPECT_TRUE(debug.lines.contains(QStringLiteral("[RufflePlayer] ") + message));
        EXPECT_TRUE(
            debug.has(QStringLiteral("cannot play %1: the player's files are missing").arg(book.movie())));
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Broken"));
        // No modal box stands in the reader's way; calls into the missing movie answer at once.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(form.flashPlayer().GetVariable(QStringLiteral("x")), QString());
        expectTheQuitQuestion(form);
    }
}

// A book whose movie is no Flash movie at all, or a damaged one: the window opens with the book's title,
// the player's place names the file and what is wrong with it, and the window goes on answering.
TEST(FaultsE2E, BookMovieThatIsNotAFlashMovie) {
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* problem; // null: the file looks like a movie and goes to the player
    } cases[] = {
        {"text", "This is a note, not a movie.\n", "the file is not a Flash movie"},
        {"picture", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "the file is not a Flash movie"},
        {"empty", QByteArray(), "the file is too short to be a Flash movie"},
        {"damaged compressed movie", QByteArray("CWS\x08\x40\0\0\0 not deflate data at all", 34),
         "the compressed movie is damaged"},
        {"movie header over garbage", QByteArray("FWS\x08\x40\0\0\0 garbage, no frame, no tags", 37),
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Book book;
        QFile movie(book.movie());
        ASSERT_TRUE(movie.open(QIODevice::WriteOnly));
        movie.write(c.bytes);
        movie.close();
        EchoingDebugOutput debug;
        LinuxEnvironment environment(book.exe(), {});
        TPlayerForm form(environment, debug);
        form.show();

        if (c.problem) {
            const QString message =
                QStringLiteral("Cannot play the movie %1: %2").arg(book.movie(), QLatin1String(c.problem));
            EXPECT_FALSE(waitForPageText(form, message).isEmpty()) << debug.lines.join('\n').toStdString();
            EXPECT_TRUE(debug.lines.contains(QStringLiteral("[RufflePlayer] ") + message));
            EXPECT_EQ(form.flashPlayer().GetVariable(QStringLiteral("x")), QString());
        } else {
            // The player takes it and works on it; the page behind it keeps answering.
            EXPECT_TRUE(waitForPlayerElement(form)) << debug.lines.join('\n').toStdString();
            EXPECT_FALSE(debug.has(QStringLiteral("Cannot play")));
            EXPECT_FALSE(debug.has(QStringLiteral("stopped unexpectedly")));
        }
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Broken"));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        expectTheQuitQuestion(form);
    }
}
