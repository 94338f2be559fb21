// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A collection of books written with the SWF writer, one folder each, holding what the book check must
// tell apart: pop-ups (one missing), a letter-case difference and a case clash, an ActionScript 3 movie,
// zlib and LZMA movies, an FLV of each video codec, an unknown command, a web link, a print button, a
// damaged movie, a damaged page-variable file, and a tree of many books.
namespace checkcollection {

struct Options {
    int treeBooks = 100; // books in "tree/", two levels down
};

// Writes the collection into root (which must exist) and answers the book folders it made.
std::vector<std::filesystem::path> write(const std::filesystem::path& root, const Options& options = {});

// A movie compressed as "CWS" (zlib) or "ZWS" (LZMA) from an uncompressed one.
std::vector<std::uint8_t> compressZlib(const std::vector<std::uint8_t>& movie);
std::vector<std::uint8_t> compressLzma(const std::vector<std::uint8_t>& movie);

// An FLV of one video tag (and one audio tag when soundFormat >= 0).
std::vector<std::uint8_t> flv(int videoCodec, int soundFormat = -1);

} // namespace checkcollection
