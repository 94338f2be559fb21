// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

// A small tmpfs mounted on a folder for as long as the object lives: a medium that fills up after a few
// kilobytes, or that turns read-only under files already on it. Mounting needs root; when it cannot be
// done, mounted() is false and skipReason() says why, for GTEST_SKIP.
class TmpfsMount {
public:
    // size as mount(8) takes it: "64k", "1m".
    explicit TmpfsMount(const QString& folder, const char* size = "64k")
        : folder_(QFile::encodeName(folder)) {
        if (::geteuid() != 0) {
            reason_ = QStringLiteral("needs root to mount a tmpfs");
            return;
        }
        QDir().mkpath(folder);
        const QByteArray options = QByteArray("size=") + size;
        if (::mount("tmpfs", folder_.constData(), "tmpfs", 0, options.constData()) == 0) {
            mounted_ = true;
        } else {
            reason_ =
                QStringLiteral("cannot mount a tmpfs here: ") + QString::fromLocal8Bit(std::strerror(errno));
        }
    }
    ~TmpfsMount() {
        if (mounted_) {
            ::umount2(folder_.constData(), MNT_DETACH);
        }
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool mounted() const { return mounted_; }
    // Why the medium is not there, for the skip message.
    const QString& skipReason() const { return reason_; }

    // Remounts the medium read-only, files and all; even root can then write nothing to it.
    bool makeReadOnly() {
        if (!mounted_) {
            return false;
        }
        if (::mount("tmpfs", folder_.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            reason_ = QStringLiteral("cannot remount the tmpfs read-only: ") +
                      QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        return true;
    }

    // Writes a file of zeros that takes every byte still free on the medium.
    bool fill(const char* name = "filler") {
        const QByteArray path = folder_ + '/' + name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) {
            return false;
        }
        const char page[4096] = {};
        while (::write(fd, page, sizeof page) > 0) {
        }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
    }

private:
    QByteArray folder_;
    bool mounted_ = false;
    QString reason_;
};
