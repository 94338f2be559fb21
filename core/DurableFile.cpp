// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/DurableFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <atomic>
#include <mutex>

namespace {

const QString kPartPrefix = QStringLiteral(".qorv-");
const QString kPartSuffix = QStringLiteral(".part");

std::atomic<quint64> partCounter{0};

QString folderOf(const QString& path) {
    const QString folder = QFileInfo(path).path();
    return folder.isEmpty() ? QStringLiteral(".") : folder;
}

// The process id of a part file name, or -1 when the name is not one of ours.
qint64 partOwner(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^\\.qorv-([0-9]{1,10})-[0-9]{1,20}\\.part$"));
    const QRegularExpressionMatch m = pattern.match(name);
    if (!m.hasMatch()) {
        return -1;
    }
    bool ok = false;
    const qint64 pid = m.captured(1).toLongLong(&ok);
    return ok && pid > 0 ? pid : -1;
}

// The folders this process has already cleared of leftovers. A part file is left only by a process that
// ended, and those that ended before we first wrote into a folder are gone after that write; reading the
// folder again on every save (a recording, a note) would only find ours. Bounded, since a movie chooses
// the folders: when full, it starts over and a folder is merely read once more.
class ClearedFolders {
public:
    // True the first time a folder is named (and again after the set was full).
    bool firstVisit(const QString& folder) {
        std::lock_guard lock(mutex_);
        if (folders_.contains(folder)) {
            return false;
        }
        if (folders_.size() >= kMaxFolders) {
            folders_.clear();
        }
        folders_.insert(folder);
        return true;
    }

private:
    static constexpr qsizetype kMaxFolders = 256;
    std::mutex mutex_;
    QSet<QString> folders_;
};

ClearedFolders& clearedFolders() {
    static ClearedFolders folders;
    return folders;
}

} // namespace

DurableFile::DurableFile(const QString& target) : target_(target) {}

DurableFile::~DurableFile() {
    cancelWriting();
}

bool DurableFile::isPartFileName(const QString& name) {
    return partOwner(name) > 0;
}

int DurableFile::removeLeftovers(const QString& folder) {
    const QDir dir(folder);
    const qint64 self = durablefs::currentProcess();
    int removed = 0;
    const QStringList names = dir.entryList({kPartPrefix + QLatin1Char('*') + kPartSuffix},
                                            QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names) {
        const qint64 pid = partOwner(name);
        if (pid > 0 && pid != self && !durablefs::processRuns(pid) && QFile::remove(dir.filePath(name))) {
            ++removed;
        }
    }
    return removed;
}

bool DurableFile::fail(const QString& what) {
    if (error_.isEmpty()) {
        error_ = what;
    }
    failed_ = true;
    return false;
}

bool DurableFile::open() {
    error_.clear();
    failed_ = false;
    // Qt refuses names with NUL bytes, but only after warning; the file system would cut the name there.
    if (target_.isEmpty() || target_.contains(QChar(0))) {
        return fail(QStringLiteral("the file name is empty or holds a NUL character"));
    }
    const QFileInfo target(target_);
    if (target.isDir()) {
        return fail(QStringLiteral("the name is a folder"));
    }
    const QString folder = folderOf(target_);
    if (clearedFolders().firstVisit(folder)) {
        removeLeftovers(folder);
    }
    partPath_ =
        QDir(folder).filePath(kPartPrefix + QString::number(durablefs::currentProcess()) + QLatin1Char('-') +
                              QString::number(partCounter.fetch_add(1)) + kPartSuffix);
    part_.setFileName(partPath_);
    // NewOnly: a part file name that already exists (or a link planted under it) is never written through.
    if (!part_.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        const QString why = part_.errorString();
        partPath_.clear();
        return fail(why);
    }
    if (target.exists() && !target.isSymLink()) {
        part_.setPermissions(target.permissions());
    }
    return true;
}

bool DurableFile::write(const char* data, qint64 size) {
    if (failed_ || !part_.isOpen()) {
        return fail(QStringLiteral("the file is not open"));
    }
    if (size > 0 && part_.write(data, size) != size) {
        return fail(part_.errorString());
    }
    return true;
}

bool DurableFile::commit() {
    if (failed_ || !part_.isOpen()) {
        cancelWriting();
        return fail(error_.isEmpty() ? QStringLiteral("the file is not open") : error_);
    }
    // The device's buffer, then the page cache: a full or pulled medium shows up here at the latest.
    if (!part_.flush()) {
        const QString why = part_.errorString();
        cancelWriting();
        return fail(why);
    }
    if (!durablefs::syncData(part_.handle())) {
        cancelWriting();
        return fail(QStringLiteral("the data could not be written to the medium"));
    }
    part_.close();
    if (part_.error() != QFileDevice::NoError) {
        const QString why = part_.errorString();
        cancelWriting();
        return fail(why);
    }
    if (!durablefs::replace(partPath_, target_)) {
        cancelWriting();
        return fail(QStringLiteral("the file could not be put in place"));
    }
    partPath_.clear();
    // The rename lives in the folder: without this a pulled medium may still hold the old file.
    if (!durablefs::syncFolder(folderOf(target_))) {
        return fail(QStringLiteral("the folder could not be written to the medium"));
    }
    return true;
}

void DurableFile::cancelWriting() {
    if (part_.isOpen()) {
        part_.close();
    }
    if (!partPath_.isEmpty()) {
        QFile::remove(partPath_);
        partPath_.clear();
    }
    failed_ = true;
}
