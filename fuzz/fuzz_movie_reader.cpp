// SPDX-License-Identifier: GPL-3.0-or-later
// The movie reader of the book check: the input is a movie file's bytes (and the same bytes as a Flash
// video file). Whatever they hold, the reader answers in bounded time and memory: the body is inflated to
// at most 16 MiB here (the check's own bound is larger, the code the same), tags and actions are counted
// against their caps, and every string it keeps comes from the input.
#include "player/movie/FlvFile.h"
#include "player/movie/MovieScan.h"

#include <QBuffer>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const movie::MovieFacts facts = movie::scanMovie(bytes, qint64(16) * 1024 * 1024);
    if (facts.tagCount > movie::kMaxTags + 1 || facts.actionCount > movie::kMaxActions + 1 ||
        facts.strings.size() > movie::kMaxStrings) {
        __builtin_trap(); // a cap that does not hold
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    static_cast<void>(movie::inspectFlv(buffer));
    return 0;
}
