// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/swf/BootstrapMovie.h"
#include "tools/swf/SwfWriter.h"

#include <cstdio>
#include <exception>

// Writes the player's bootstrap movie and its values movie to the paths given.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s BOOTSTRAP.swf VALUES.swf\n", argv[0]);
        return 2;
    }
    try {
        swf::SwfWriter::writeFile(argv[1], swf::bootstrapMovie());
        swf::SwfWriter::writeFile(argv[2], swf::valuesMovie());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
