// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "book/Bookshelf.h"

#include <QList>
#include <QObject>
#include <QVariant>
#include <functional>
#include <memory>

class Drives;

// Looks at the shelf's drives and books for the window, on a thread of its own, and hands what it finds
// back on the window's thread as it comes: a network mount that never answers or a drive spinning up
// holds that thread, never the window. Requests made while a look is under way are merged into one look
// after it. The thread is never waited for: when the watch goes while a look is stuck, the thread is left
// to end on its own when its drive answers (or with the program), keeping the drives and what it needs
// alive until then, and what it finds then is dropped.
class ShelfWatch : public QObject {
    Q_OBJECT
public:
    // Made on the thread for each book found, for the window to show (a picture read and scaled, say).
    using Prepare = std::function<QVariant(const Bookshelf::Book&)>;

    ShelfWatch(std::shared_ptr<Drives> drives, const QString& pictureFolder, Prepare prepare = {},
               QObject* parent = nullptr);
    ~ShelfWatch() override;
    ShelfWatch(const ShelfWatch&) = delete;
    ShelfWatch& operator=(const ShelfWatch&) = delete;

    // Asks for a look at the shelf of these books. It is looked at when the drives mounted or the books
    // there changed since the last look, or always when forced. Returns at once.
    void request(const QList<Bookshelf::Listed>& listed, bool force);
    // A look is under way (or asked for and not begun).
    bool looking() const;

signals:
    // What is known so far, in the shelf's order (Bookshelf::Book::looked tells which books were looked
    // at); complete once every one was.
    void found(const QList<Bookshelf::Book>& books, bool complete);

private:
    struct Shared;
    static void work(const std::shared_ptr<Shared>& shared);
    void deliver();

    std::shared_ptr<Shared> shared_;
};
