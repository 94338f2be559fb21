// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "content/FlashPlayer.h"
#include "player/page/DeviceFonts.h"
#include "player/page/PlayerDuty.h"
#include "player/page/ServedFiles.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QWidget>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

class DebugOutput;
class PlayerPageHost;
class QEventLoop;
class QWebEnginePage;
class QUrl;
class QWebEngineView;

// The Flash player of a window: Ruffle running in a web view. The page glue and the Ruffle files are found
// in the "ruffle" folder next to the executable (or where QORV_RUFFLE_DIR points). Movies start through a
// small bootstrap movie that lends the host its SetVariable and GetVariable. Calls into the movie go to the
// page in the order they were made; fscommands come back in the order the movie sent them. Everything
// else the page does for a book (links, web reads, printing, the menu, shared objects, input methods) is a
// duty of its own (PlayerDuties), which gets its page script's messages and sees the movie's commands first.
class RufflePlayer : public QWidget, public FlashPlayer, public PlayerPageAccess {
    Q_OBJECT
public:
    explicit RufflePlayer(DebugOutput& debug, QWidget* parent = nullptr);
    ~RufflePlayer() override;

    void Movie(const QString& path) override;
    void FlashVars(const QString& vars) override;
    void Scale(const QString& mode) override;
    void SetVariable(const QString& name, const QString& value) override;
    QString GetVariable(const QString& name) override;
    QString CallFunction(const QString& request) override;
    void Stop() override;
    void setFSCommandHandler(FSCommandHandler handler) override;

    // The windows also allow the recordings' temporary folder when they are made.
    void allowFolder(const QString& folder) override;

    // Unloads the movie as Flash did when its window closed, and returns once that is done: the movie's
    // shared objects are written then, flushed or not.
    void unloadMovie();

    // Gets a player that has no movie yet ready for one: the engine compiled and the fonts read, so that the
    // next Movie starts in a fraction of a new player's time.
    void prepare();
    // Forgets the window the player served (its command handler, the commands not yet delivered, the
    // FlashVars and scale it gave), after unloadMovie, so that the player can serve another window as a
    // new player would; its page says that the book is loading until then.
    void release();
    // Whether the movie last given to Movie names the pop-up command.
    bool movieOpensPopUps() const { return movieOpensPopUps_; }

    // How long GetVariable and CallFunction wait for the movie before they give the empty text.
    void setAnswerTimeout(int milliseconds) { answerTimeout_ = milliseconds; }

    static QString filesFolder();
    QWebEngineView* view() const override { return view_; }

    // Whether the movies' trace() output and the player's warnings go to standard error (--trace, or
    // QORV_TRACE=1), each line after a prefix naming the window: "[window] " or "[window movie.swf] ".
    static bool tracing();
    void setTraceLabel(const QString& window, bool withMovieName);

signals:
    // The movie given to Movie has replaced the bootstrap movie; its first frame runs next.
    void movieStarted();
    // A problem shown in the window instead of a movie.
    void problemShown(const QString& text);

private:
    void loadPage();
    QJsonObject engineOptions() const;
    void post(const QJsonArray& operation) override;
    void flush();
    QString ask(QJsonArray operation);
    void receiveCommands(const QJsonArray& commandsAndArgs);
    void showProblem(const QString& text);
    bool filesPresent();
    void printTraces(const QJsonArray& lines);
    void navigation(const QUrl& url);
    PlayerDuty* duty(const QString& name) const;

    // What the duties see of the player.
    void addEndpoint(const QString& path, std::function<void(QWebEngineUrlRequestJob*)> handler) override;
    DebugOutput& debug() const override { return debug_; }
    const ServedFiles& files() const override { return files_; }
    QWidget* window() const override { return QWidget::window(); }
    QString movieName() const override { return traceMovieName_; }

    DebugOutput& debug_;
    QWebEngineView* view_;
    QWebEnginePage* page_;
    PlayerPageHost* host_;
    ServedFiles files_;
    DeviceFonts fonts_;
    QString pageId_;
    QString filesFolder_;
    bool filesMissing_ = false;
    bool movieOpensPopUps_ = false;
    bool pageReady_ = false;
    int restarts_ = 0;
    bool flushQueued_ = false;
    QJsonArray outbox_;

    QString flashVars_;
    QString scale_ = QStringLiteral("showAll");

    int answerTimeout_ = 5000;
    int lastQuestion_ = 0;
    QHash<int, QEventLoop*> waiting_;
    QHash<int, QString> answers_;

    FSCommandHandler handler_;
    std::deque<std::pair<QString, QString>> commands_;
    bool delivering_ = false;

    QString traceWindow_ = QStringLiteral("main");
    bool traceWithMovieName_ = false;
    QString traceMovieName_;

    std::vector<std::unique_ptr<PlayerDuty>> duties_;
};
