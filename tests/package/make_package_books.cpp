// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/swf/SwfWriter.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

// Writes the books the package test opens from the unpacked package, below the folder given:
//   disc/Book.exe, disc/Book.swf, disc/Book_Page_img/Page_var.txt   a book as it ships on a disc
//   shelf/Story.swf, shelf/Story_Page_img/..., shelf/Story_popup.swf  a folder holding one book
//   movies/quiet.swf                                                  a movie alone
//   notabook/readme.txt                                               no book
// Each movie sends fscommand("ready", its name) from its first frame and stops.
namespace {

namespace fs = std::filesystem;

void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

void writeMovie(const fs::path& path, const std::string& name) {
    fs::create_directories(path.parent_path());
    swf::SwfWriter movie(swf::Stage{400, 300, 30.0, 8});
    movie.setBackgroundColor(swf::Color::rgb(0xDDE8F6));
    swf::Actions frame;
    frame.fscommand("ready", name).stop();
    movie.doAction(frame);
    movie.showFrame();
    swf::SwfWriter::writeFile(path, movie.finish());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    try {
        const fs::path root = argv[1];
        writeText(root / "disc" / "Book.exe", "MZ");
        writeMovie(root / "disc" / "Book.swf", "Book");
        writeText(root / "disc" / "Book_Page_img" / "Page_var.txt",
                  "&title=Disc Book%26Co&\r\n&width=640&\r\n&height=480&\r\n");
        writeMovie(root / "shelf" / "Story.swf", "Story");
        writeMovie(root / "shelf" / "Story_popup.swf", "Story_popup");
        writeText(root / "shelf" / "Story_Page_img" / "Page_var.txt", "&title=Shelf Story&\r\n");
        writeMovie(root / "movies" / "quiet.swf", "quiet");
        writeText(root / "notabook" / "readme.txt", "not a book\r\n");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
