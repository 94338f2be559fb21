// SPDX-License-Identifier: GPL-3.0-or-later
#include "book/ShelfWatch.h"

#include "book/ShelfLook.h"
#include "core/Drives.h"

#include <QHash>
#include <QMetaObject>
#include <condition_variable>
#include <mutex>
#include <thread>

// Owned jointly by the watch and the detached thread through shared_ptr, so it lives until the
// later of the two lets go; the fields down to posted are read and written only under mutex.
struct ShelfWatch::Shared {
    Shared(std::shared_ptr<Drives> d, const QString& pictureFolder, Prepare p)
        : drives(std::move(d)), look(pictureFolder, *drives), prepare(std::move(p)) {}

    std::mutex mutex;
    std::condition_variable wake;
    ShelfWatch* owner = nullptr; // null once the watch is gone: the thread ends and reports nothing more
    bool wanted = false;
    // forced is ORed over merged requests; busy covers the span from taking a request to waiting
    // again.
    bool forced = false;
    bool busy = false;
    QList<Bookshelf::Listed> listed;
    QList<Bookshelf::Book> latest; // found and not yet handed over
    bool latestComplete = false;
    // True while a deliver call is queued and has not run: further publishes only replace latest.
    bool posted = false;

    // The thread's own, touched by nothing else.
    std::shared_ptr<Drives> drives;
    ShelfLook look;
    Prepare prepare;
    QString lastState;
    bool lookedOnce = false;
};

ShelfWatch::ShelfWatch(std::shared_ptr<Drives> drives, const QString& pictureFolder, Prepare prepare,
                       QObject* parent)
    : QObject(parent),
      shared_(std::make_shared<Shared>(std::move(drives), pictureFolder, std::move(prepare))) {
    shared_->owner = this;
    // The thread holds its own shared_ptr copy, and owner is set before it starts.
    std::thread(&ShelfWatch::work, shared_).detach();
}

ShelfWatch::~ShelfWatch() {
    // Never joins: it only clears owner under the lock and wakes the thread, which ends at its
    // next wait or drops its next publish.
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->owner = nullptr;
    shared_->wake.notify_all();
}

void ShelfWatch::request(const QList<Bookshelf::Listed>& listed, bool force) {
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    // A newer list replaces one not yet taken; force is ORed so merging never loses a forced
    // request.
    shared_->listed = listed;
    shared_->forced = shared_->forced || force;
    shared_->wanted = true;
    shared_->wake.notify_all();
}

bool ShelfWatch::looking() const {
    const std::lock_guard<std::mutex> lock(shared_->mutex);
    return shared_->busy || shared_->wanted;
}

void ShelfWatch::work(const std::shared_ptr<Shared>& shared) {
    Shared& s = *shared;
    QHash<QString, QVariant> prepared; // within one look: a book is prepared once, not for every report
    const auto publish = [&](QList<Bookshelf::Book> books, bool complete) {
        if (s.prepare) {
            for (Bookshelf::Book& book : books) {
                // The key holds path, picture and looked flag, so prepare runs again only when a
                // book's picture changes or it passes from placeholder to looked.
                const QString key = book.path + QLatin1Char('\n') + book.picture +
                                    (book.looked ? QLatin1Char('1') : QLatin1Char('0'));
                auto it = prepared.find(key);
                if (it == prepared.end()) {
                    it = prepared.insert(key, s.prepare(book));
                }
                book.shown = *it;
            }
        }
        // prepare ran outside the lock, so request and looking on the window's thread do not wait
        // on it.
        const std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.owner) {
            return;
        }
        s.latest = std::move(books);
        s.latestComplete = complete;
        // At most one deliver is queued at a time; whatever is latest when it runs is handed over,
        // so intermediate reports may be skipped.
        if (!s.posted) {
            s.posted = true;
            ShelfWatch* owner = s.owner;
            QMetaObject::invokeMethod(
                owner, [owner] { owner->deliver(); }, Qt::QueuedConnection);
        }
    };
    for (;;) {
        QList<Bookshelf::Listed> listed;
        bool forced = false;
        {
            std::unique_lock<std::mutex> lock(s.mutex);
            // busy is cleared before waiting, so looking() turns false once no request is left.
            s.busy = false;
            s.wake.wait(lock, [&] { return s.wanted || !s.owner; });
            if (!s.owner) {
                return;
            }
            listed = s.listed;
            forced = s.forced;
            s.wanted = false;
            s.forced = false;
            s.busy = true;
        }
        // A look asked for is made before the state is taken: the state looks at every listed path, and
        // one that never answers would hold back the books the look can show before it.
        const bool asked = forced || !s.lookedOnce;
        // An unforced request whose state equals lastState makes no look and publishes nothing.
        const QString state = asked ? QString() : s.look.state(listed);
        if (asked || state != s.lastState) {
            prepared.clear();
            const QList<Bookshelf::Book> books =
                s.look.books(listed, [&](const QList<Bookshelf::Book>& so) { publish(so, false); });
            publish(books, true);
            // After an asked look the state is taken only now, so the next unforced request
            // compares against it.
            s.lastState = asked ? s.look.state(listed) : state;
            s.lookedOnce = true;
        }
    }
}

void ShelfWatch::deliver() {
    QList<Bookshelf::Book> books;
    bool complete = false;
    {
        // Taking latest and clearing posted under the lock lets the next publish queue a fresh
        // call; the signal goes out after the lock is released.
        const std::lock_guard<std::mutex> lock(shared_->mutex);
        books = std::move(shared_->latest);
        shared_->latest.clear();
        complete = shared_->latestComplete;
        shared_->posted = false;
    }
    emit found(books, complete);
}
