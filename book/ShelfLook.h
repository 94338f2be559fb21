// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "book/Bookshelf.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Drives;

// Looks at the drives and the listed books for the shelf: which removable drives are mounted, which books
// they hold, whether each listed book is there, its title and its picture. Every one of these may wait on
// a drive (a network mount that does not answer, a drive spinning up), so the window never calls it on its
// own thread (ShelfWatch does). It keeps what it has found on each drive while the drive stays mounted,
// and every book seen on a drive since it was made; one look at a time.
class ShelfLook {
public:
    // What is found so far: the whole shelf in its order, the books not looked at yet with what the list
    // says of them (looked false).
    using Report = std::function<void(const QList<Bookshelf::Book>& books)>;

    ShelfLook(QString pictureFolder, Drives& drives);

    // The shelf's order: the books on the drives mounted now (those opened before first, the last opened
    // first, then the rest by title), then the other books opened before (the last first), then the books
    // seen on a drive since the shelf opened that are gone with it. Reports after each drive and each book
    // looked at when report is given.
    QList<Bookshelf::Book> books(const QList<Bookshelf::Listed>& listed, const Report& report = {});

    // The mount points of the removable drives now and which listed books are there.
    QString state(const QList<Bookshelf::Listed>& listed);

private:
    QStringList booksOnDrive(const QString& root);
    Bookshelf::Book describe(const QString& path, bool onDrive, const Bookshelf::Listed* listed) const;
    Bookshelf::Book placeholder(const QString& path, bool onDrive, const Bookshelf::Listed* listed) const;

    QString pictureFolder_;
    Drives& drives_;
    QHash<QString, QStringList> scanned_; // the books found on each drive root, while it stays mounted
    QStringList seenOnDrives_;            // every book found on a drive since the shelf opened
};
