// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "book/Bookshelf.h"
#include "core/CodePage.h"
#include "unit/fakes/FakeDrives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace shelftest {

// Missing parent folders are made first, so a page folder's file can be written in one call. A
// failed open marks the test failed, but it returns only from this helper.
inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A folder with the shelf's list and pictures, drives and books in it.
class ShelfFixture {
public:
    QString root() const { return dir_.path(); }
    QString list() const { return root() + "/config/shelf.json"; }
    QString pictures() const { return root() + "/cache"; }
    // A book as discs hold them: Name.swf with its page material and page variables.
    QString book(const QString& folder, const QString& name, const QString& title = {}) {
        // A title is written as one page variable record "&title=...&" in bytes from
        // codepage::toNarrow. Without a title, Page_var.txt is left empty.
        return bookWithVariables(
            folder, name, title.isEmpty() ? QByteArray() : "&title=" + codepage::toNarrow(title) + "&\r\n");
    }
    QString bookWithVariables(const QString& folder, const QString& name, const QByteArray& pageVariables) {
        const QString at = root() + "/" + folder;
        writeFile(at + "/" + name + ".swf", "FWS");
        writeFile(at + "/" + name + "_Page_img/Page_var.txt", pageVariables);
        // The returned path names Name.exe, which is never written; only the .swf and its page
        // folder exist on disk.
        return at + "/" + name + ".exe";
    }
    // Drive roots end in "/", and pull finds the drive by that same string. pull also deletes the
    // folder, so its books are gone from disk too.
    void plugIn(const QString& folder) { drives.table.append({root() + "/" + folder + "/", true}); }
    void pull(const QString& folder) {
        drives.table.removeIf(
            [&](const FakeDrives::Drive& d) { return d.root == root() + "/" + folder + "/"; });
        QDir(root() + "/" + folder).removeRecursively();
    }
    // Each call builds a new Bookshelf over the same list file, picture folder and drives, so a
    // later shelf reads what an earlier one remembered.
    Bookshelf shelf() { return Bookshelf(list(), pictures(), drives); }

    FakeDrives drives;

private:
    QTemporaryDir dir_;
};

inline QStringList titles(const QList<Bookshelf::Book>& books) {
    QStringList out;
    for (const Bookshelf::Book& b : books) {
        // Availability is folded into the text, so one list comparison checks both order and
        // greying.
        out << b.title + (b.available ? "" : " (greyed)");
    }
    return out;
}

} // namespace shelftest
