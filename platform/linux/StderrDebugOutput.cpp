// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/StderrDebugOutput.h"

#include <QByteArray>
#include <cerrno>
#include <unistd.h>

void StderrDebugOutput::line(const QString& text) {
    QByteArray bytes = text.toUtf8();
    bytes.append('\n');
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    // write(2) may write fewer bytes than asked, so the loop moves past what went out and sends
    // the rest.
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, data, static_cast<size_t>(left));
        if (written < 0) {
            // A signal that interrupts the call means a retry. Any other error drops the rest of
            // the line silently.
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        data += written;
        left -= written;
    }
}
