// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The local shared objects of one book: what its movies keep with SharedObject.getLocal() and flush(), kept
// between runs as Flash kept them, one Flash ".sol" file for each object.
//
// A book's objects lie in a folder of its own below the reader's data folder (bookFolder()), named after
// the book's start movie and a digest of that movie's bytes: the same book has the same folder wherever its
// stick is mounted, and two books never share one, even with the same names. Inside it, an object lies at
// the path it was stored under (the movie's path within the book, or what the movie gave as localPath),
// then its name: "Book.swf/progress.sol", or "progress.sol" for localPath "/".
//
// Every write replaces the file whole (DurableFile) and is on the medium when it reports success. A file
// that is not a whole .sol file is moved aside (".damaged" is added to its name) and reads as no object.
namespace sharedobjects {

// All objects of a book together stay within this many bytes; a flush that would pass it fails and writes
// nothing. (Flash asked the reader from 100 KB a site on.)
inline constexpr qint64 kBookLimit = qint64{1024} * 1024;

// The folder of the book whose start movie is startMovie (a native path), below dataFolder.
QString bookFolder(const QString& dataFolder, const QString& startMovie);

// The object's path inside the book's folder, without ".sol", for the name the player gives it:
// "<host>/<the path it is stored under>/<name>", where the path is the movie's own native path without its
// leading slash, or the part of it the movie gave as localPath (empty for "/"). Paths inside the book's
// folder (bookRoot, native) are taken relative to it, so that they do not depend on where the book is
// mounted. Null for a name no file may have (a "." or ".." part, an empty part).
std::optional<QString> objectPath(const QString& playerName, const QString& bookRoot);

class Store {
public:
    explicit Store(QString folder, qint64 limit = kBookLimit) : folder_(std::move(folder)), limit_(limit) {}

    const QString& folder() const { return folder_; }

    // The object's whole .sol file; null when there is none, or when the file is damaged (it is then moved
    // aside) or cannot be read.
    std::optional<QByteArray> read(const QString& objectPath) const;
    // Replaces the object's file with sol, a whole .sol file. False, with nothing written, when sol is not
    // one, when the book's objects would pass the limit, or when the file cannot be written.
    bool write(const QString& objectPath, const QByteArray& sol) const;
    void remove(const QString& objectPath) const;

private:
    QString fileOf(const QString& objectPath) const;
    qint64 bytesInUseBesides(const QString& file) const;

    QString folder_;
    qint64 limit_;
};

// A page's request of the book's store, as its query gives it: "op" ("get", "put" or "delete"), "key" (the
// player's name of the object) and, for "put", "value" (the .sol file in base64). The answer's body is the
// file in base64 for "get" and "1" otherwise; found is false for an object that is not there or a name no
// object may have, refused for an operation there is none of, and a failed "put" says why in problem.
struct Answer {
    bool found = true;
    bool refused = false;
    QByteArray body;
    QString problem;
};
Answer answer(const Store& store, const QString& bookRoot, const QString& op, const QString& key,
              const QByteArray& value);

} // namespace sharedobjects
