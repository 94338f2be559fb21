// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

class DebugOutput;
class QWidget;
class RufflePlayer;

// A player kept ready for the next pop-up window: its page loaded, the engine compiled and the fonts read,
// so that the pop-up's movie starts in a fraction of a new player's time. The spare waits in a window that
// is never shown. A book whose movie names the pop-up command gets one once its movie runs; a closed
// pop-up's player becomes the spare when there is none, so a book that opens pop-ups one after the other
// reuses one page. At most one player is kept: it costs the memory of a page.
class SparePlayer : public QObject {
    Q_OBJECT
public:
    explicit SparePlayer(DebugOutput& debug, QObject* parent = nullptr);
    ~SparePlayer() override;

    // Makes a spare when there is none.
    void prepare();
    // The spare, still getting ready or ready, for the caller to put in its window (it is still the child
    // of the waiting room until then); null without one.
    RufflePlayer* take();
    // A player whose window is going, its movie unloaded: kept as the spare when there is none, freed
    // otherwise.
    void giveBack(RufflePlayer* player);

    bool holdsOne() const { return !spare_.isNull(); }

private:
    DebugOutput& debug_;
    std::unique_ptr<QWidget> waitingRoom_;
    QPointer<RufflePlayer> spare_;
};
