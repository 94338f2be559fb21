// SPDX-License-Identifier: GPL-3.0-or-later
// The durable write's operating-system calls on POSIX systems.
#include "core/DurableFile.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

namespace durablefs {

namespace {
// File systems that cannot sync a folder (or a file) say so; there is nothing more to do on them.
bool unsupported(int error) {
    return error == EINVAL || error == ENOTSUP || error == EROFS;
}
} // namespace

bool syncData(int handle) {
    if (handle < 0) {
        return false;
    }
    int rc;
    do {
        rc = ::fdatasync(handle);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 || unsupported(errno);
}

bool syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    const bool ok = rc == 0 || unsupported(errno);
    ::close(fd);
    return ok;
}

bool replace(const QString& from, const QString& to) {
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool processRuns(qint64 pid) {
    if (pid <= 0 || pid > 0x7fffffff) {
        return false;
    }
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

qint64 currentProcess() {
    return ::getpid();
}

} // namespace durablefs
