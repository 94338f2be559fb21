// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/SparePlayer.h"

#include "core/LogCategories.h"
#include "player/RufflePlayer.h"

#include <QWidget>

SparePlayer::SparePlayer(DebugOutput& debug, QObject* parent)
    : QObject(parent), debug_(debug), waitingRoom_(std::make_unique<QWidget>()) {
    waitingRoom_->setObjectName(QStringLiteral("SparePlayerRoom"));
}

SparePlayer::~SparePlayer() = default;

void SparePlayer::prepare() {
    // At most one spare is kept.
    if (spare_) {
        return;
    }
    qCDebug(lcPopups) << "preparing a player for the next pop-up";
    spare_ = new RufflePlayer(debug_, waitingRoom_.get());
    // Its page starts compiling the engine and reading the fonts now, before any pop-up asks for
    // it.
    spare_->prepare();
}

RufflePlayer* SparePlayer::take() {
    RufflePlayer* player = spare_;
    spare_ = nullptr;
    if (player) {
        qCDebug(lcPopups) << "the pop-up takes the prepared player";
    }
    return player;
}

void SparePlayer::giveBack(RufflePlayer* player) {
    if (!player) {
        return;
    }
    // Released first, so that the player, whether kept or freed, no longer serves the closing
    // window.
    player->release();
    if (spare_) {
        delete player;
        return;
    }
    // Its page has compiled the engine and read the fonts already; they stay with the page.
    player->setParent(waitingRoom_.get());
    spare_ = player;
    qCDebug(lcPopups) << "the closed pop-up's player waits for the next pop-up";
}
