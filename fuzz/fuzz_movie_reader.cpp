// SPDX-License-Identifier: GPL-3.0-or-later
// The movie reader of the book check: the input is a movie file's bytes (and the same bytes as a Flash
// video file). Whatever they hold, the reader answers in bounded time and memory: the body is inflated to
// at most 16 MiB here (the check's own bound is larger, the code the same), tags and actions are counted
// against their caps, and every string it keeps comes from the input. The same bytes go through the rename
// the player gives ActionScript 3 movies, as a movie and as one ABC block: a renamed movie is uncompressed
// and has nothing left to rename.
#include "player/movie/AbcNames.h"
#include "player/movie/FlvFile.h"
#include "player/movie/MovieScan.h"

#include <QBuffer>
#include <array>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const movie::MovieFacts facts = movie::scanMovie(bytes, qint64(16) * 1024 * 1024);
    if (facts.tagCount > movie::kMaxTags + 1 || facts.actionCount > movie::kMaxActions + 1 ||
        facts.strings.size() > movie::kMaxStrings) {
        __builtin_trap(); // a cap that does not hold
    }
    static const std::array<movie::ClassRename, 2> renames{{
        {"flash.system", "Capabilities", "__renamed_Capabilities"},
        {"flash.net", "LocalConnection", "__renamed_LocalConnection"},
    }};
    static_cast<void>(movie::renamedAbc(bytes, renames));
    QByteArray renamed = bytes;
    if (movie::renameClasses(renamed, renames, QByteArrayView("prelude")) &&
        (!renamed.startsWith("FWS") || movie::renameClasses(renamed, renames, QByteArrayView("prelude")))) {
        __builtin_trap(); // a rename that left a name to rename
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    static_cast<void>(movie::inspectFlv(buffer));
    return 0;
}
