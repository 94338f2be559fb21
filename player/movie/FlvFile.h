// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QIODevice;

// The codecs of a Flash video file (FLV), read from its first video and audio tags; the rest of the
// file is skipped over, not read.
namespace movie {

struct FlvInfo {
    QString problem;      // empty when the file reads as an FLV
    int videoCodec = -1;  // -1: no video tag among the first tags
    int soundFormat = -1; // -1: no audio tag among them
};

// At most this many tags are looked at before the codecs are taken as absent.
inline constexpr int kMaxFlvTags = 64;

FlvInfo inspectFlv(QIODevice& file);

} // namespace movie
