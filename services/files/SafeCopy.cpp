// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/files/SafeCopy.h"

#include "core/DurableFile.h"
#include "services/files/CopyProgress.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>

namespace {

// Ends the progress on every way out of the copy.
class ProgressScope {
public:
    ProgressScope(CopyProgress* progress, const QString& name, qint64 total) : progress_(progress) {
        if (progress_) {
            progress_->begin(name, total);
        }
    }
    ~ProgressScope() {
        if (progress_) {
            progress_->end();
        }
    }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    bool advance(qint64 done) { return !progress_ || progress_->advance(done); }

private:
    CopyProgress* progress_;
};

bool usablePath(const QString& path) {
    // Qt refuses names with NUL bytes, but only after warning; refuse them quietly first.
    return !path.isEmpty() && !path.contains(QChar(u'\0'));
}

} // namespace

bool SafeCopy::copy(const QString& source, const QString& target, Permissions permissions,
                    CopyProgress* progress) {
    if (!usablePath(source) || !usablePath(target)) {
        return false;
    }
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.isFile() || QFileInfo(target).isDir()) {
        return false;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        return false;
    }
    // The size of the file now open: a source cut short while it is copied ends the reading early, and
    // that must not pass for a complete copy.
    const qint64 expected = in.size();
    DurableFile out(target);
    if (!out.open()) {
        return false;
    }
    ProgressScope scope(progress, sourceInfo.fileName(), sourceInfo.size());
    // No bigger than the file needs (one byte more shows its end) and never zero-filled: most copies are
    // small, and clearing a whole chunk for each of them cost more than the copy.
    const qint64 bufferSize = std::clamp<qint64>(expected + 1, 1, kChunkSize);
    const auto buffer = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(bufferSize));
    qint64 done = 0;
    for (;;) {
        const qint64 got = in.read(buffer.get(), bufferSize);
        if (got < 0) {
            out.cancelWriting();
            return false;
        }
        if (got == 0) {
            break;
        }
        if (!out.write(buffer.get(), got)) {
            out.cancelWriting();
            return false;
        }
        done += got;
        if (!scope.advance(done)) {
            out.cancelWriting();
            return false;
        }
    }
    if (done < expected) {
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        return false;
    }
    // Only the owner, group and other bits: the "user" bits describe what this process may do, and as
    // root that is everything.
    constexpr QFileDevice::Permissions stored =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
        QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther |
        QFileDevice::ExeOther;
    QFileDevice::Permissions bits = sourceInfo.permissions() & stored;
    if (permissions == Permissions::WritableByOwner) {
        bits |= QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    }
    QFile::setPermissions(target, bits);
    return true;
}
