// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Replaces one file so that, whatever happens (a crash, a killed process, a medium pulled right after the
// answer), the target is either what it was or the complete new file. The data goes into a part file
// beside the target; commit() writes it to the medium, renames it over the target and writes the folder
// entry to the medium too, and only then answers true. Paths are native.
//
// Part files are named ".qorv-<process id>-<n>.part". A process that dies leaves its part file behind;
// the first open() of a process in a folder removes the part files there of processes that no longer run.
class DurableFile {
public:
    explicit DurableFile(const QString& target = {});
    ~DurableFile(); // without commit() the part file is removed and the target is untouched
    DurableFile(const DurableFile&) = delete;
    DurableFile& operator=(const DurableFile&) = delete;

    void setFileName(const QString& target) { target_ = target; }
    QString fileName() const { return target_; }

    bool open();
    bool write(const char* data, qint64 size);
    bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
    // True only when the new file and its folder entry are on the medium. Called once.
    bool commit();
    void cancelWriting();
    QString errorString() const { return error_; }

    // The part files in folder left by processes that no longer run are removed; returns how many.
    static int removeLeftovers(const QString& folder);
    static bool isPartFileName(const QString& name);

private:
    bool fail(const QString& what);

    QString target_;
    QString partPath_;
    QFile part_;
    QString error_;
    bool failed_ = false;
};

// The few operating-system calls the durable write needs beyond Qt; one implementation per OS.
namespace durablefs {
bool syncData(int handle);                            // the file's data on the medium
bool syncFolder(const QString& folder);               // the folder's entries on the medium
bool replace(const QString& from, const QString& to); // atomic rename over an existing file
bool processRuns(qint64 pid);                         // a process of that id exists
qint64 currentProcess();
} // namespace durablefs
