// SPDX-License-Identifier: GPL-3.0-or-later
#include "CheckCollection.h"

#include "tools/swf/Abc.h"
#include "tools/swf/SwfWriter.h"

#include <lzma.h>
#include <stdexcept>
#include <zlib.h>

namespace checkcollection {

namespace fs = std::filesystem;

namespace {

// Creates every missing parent folder first, so callers can name files deep under the collection
// and write() needs only the root itself to exist.
void put(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    swf::SwfWriter::writeFile(path, bytes);
}

// The string's bytes go to disc unchanged, with no terminator added and no line endings altered,
// so the "\r\n" in page-variable text is written as given.
void putText(const fs::path& path, const std::string& text) {
    put(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Each book's page variables go to "<book>_Page_img/Page_var.txt" beside its start movie; book()
// passes "<name> book" as the title, which is the heading the report prints, e.g. "Pops book".
void pageVariables(const fs::path& folder, const std::string& book, const std::string& title) {
    putText(folder / (book + "_Page_img") / "Page_var.txt", "&title=" + title + "&\r\n&width=400&\r\n");
}

// A one-frame movie whose frame sends the commands and runs the extra actions.
std::vector<std::uint8_t> movie(const std::vector<std::pair<std::string, std::string>>& commands,
                                const swf::Actions& extra = {}, std::uint8_t version = 8) {
    // Every movie built here has a 400 by 300 stage at 12 frames per second; callers change only
    // the SWF version, and the LZMA book asks for 13.
    swf::SwfWriter w(swf::Stage{.width = 400, .height = 300, .frameRate = 12.0, .version = version});
    swf::Actions a;
    // Commands become actions in the given order, followed by extra and then stop, so the check
    // sees a movie's fscommands in the order listed here.
    for (const auto& [command, args] : commands) {
        a.fscommand(command, args);
    }
    a.append(extra).stop();
    w.doAction(a);
    w.showFrame();
    return w.finish();
}

// Writes name.swf as the start movie and the book's page-variable file; with exe set, a two-byte
// name.exe holding "MZ" is written beside them.
void book(const fs::path& folder, const std::string& name, const std::vector<std::uint8_t>& start,
          bool exe = false) {
    put(folder / (name + ".swf"), start);
    if (exe) {
        putText(folder / (name + ".exe"), "MZ");
    }
    pageVariables(folder, name, name + " book");
}

// Keeps the first 8 bytes of the uncompressed movie as they are, replaces the signature's first
// letter, optionally appends a 4-byte length, then appends the packed body.
std::vector<std::uint8_t> withBody(const std::vector<std::uint8_t>& movie, char signature,
                                   const std::vector<std::uint8_t>& packed, bool lengthField) {
    std::vector<std::uint8_t> out(movie.begin(), movie.begin() + 8);
    out[0] = static_cast<std::uint8_t>(signature);
    if (lengthField) {
        // The length counts the packed data after its 5 property bytes and is written low byte
        // first; a 105-byte packed body gives 100.
        const auto n = static_cast<std::uint32_t>(packed.size() - 5);
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
        }
    }
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

// A version 10 ActionScript 3 movie whose one script first calls fscommand("function", ...) to
// open As3Pop.swf and then loads a web address through a URLLoader, so the check sees both a
// pop-up and a network read.
std::vector<std::uint8_t> as3Book() {
    namespace abc = swf::abc;
    abc::Abc a;
    abc::Code init;
    init.getLocal(0).pushScope();
    const std::uint32_t fscommand = a.qname("flash.system", "fscommand");
    init.findPropStrict(fscommand).pushString(a.string("function"));
    init.pushString(a.string("PopUpForm@@@As3Pop.swf@@@1@@@50@@@AS3"));
    init.callPropVoid(fscommand, 2);
    const std::uint32_t request = a.qname("flash.net", "URLRequest");
    const std::uint32_t loader = a.qname("flash.net", "URLLoader");
    // The loader is built and kept in local 1 so that load can then be called on it with the new
    // URLRequest as its one argument.
    init.findPropStrict(loader).constructProp(loader, 0).setLocal(1);
    init.getLocal(1).findPropStrict(request).pushString(a.string("http://example.org/as3/data.xml"));
    init.constructProp(request, 1).callPropVoid(a.qname("", "load"), 1);
    init.returnVoid();
    a.script(a.method(0, init, 8, 2, 1));
    swf::SwfWriter w(
        swf::Stage{.width = 550, .height = 400, .frameRate = 30.0, .version = 10, .actionScript3 = true});
    w.doAbc(a.bytes());
    w.showFrame();
    return w.finish();
}

std::vector<std::uint8_t> videoBook() {
    // Each file name is pushed with an argument count of 1 and the name "ns", play is called and
    // the result popped, so the five FLV names end up as constants in the action bytes.
    swf::Actions a;
    for (const char* file : {"h263.flv", "screen.flv", "vp6.flv", "vp6a.flv", "h264.flv"}) {
        // new NetStream(...).play(file), reduced to the constant the check reads.
        a.push({file, 1, "ns"}).getVariable().push("play").callMethod().pop();
    }
    swf::SwfWriter w(swf::Stage{.width = 320, .height = 240, .frameRate = 25.0, .version = 8});
    // DefineVideoStream: id, frames, width, height, flags, codec 4 (VP6).
    w.tag(60, {1, 0, 10, 0, 0x40, 0x01, 0xF0, 0x00, 0x00, 4});
    // DefineSound: id, MP3 44 kHz 16-bit stereo, no samples.
    w.tag(14, {2, 0, 0x2F, 0, 0, 0, 0});
    // The actions run in the same frame as the two definition tags written before them.
    w.doAction(a);
    w.showFrame();
    return w.finish();
}

// The only action lies on a button: pressing the blue rectangle runs getUrl("print:#bmovie",
// "_level0"), which the check reports as a print action.
std::vector<std::uint8_t> printBook() {
    swf::SwfWriter w(swf::Stage{.width = 400, .height = 300, .frameRate = 12.0, .version = 8});
    const std::uint16_t shape = w.defineShape({{swf::Rect{0, 0, 2000, 600}, swf::Color::rgb(0x3060C0)}});
    swf::Actions print;
    print.getUrl("print:#bmovie", "_level0");
    w.defineButton(swf::Button{.records = {{.characterId = shape}}, .actions = {{.actions = print}}});
    w.showFrame();
    return w.finish();
}

} // namespace

// Compresses everything after the 8-byte header; compressBound gives the most room zlib can need,
// and compress overwrites size with the count it actually wrote, which the buffer is then cut to.
std::vector<std::uint8_t> compressZlib(const std::vector<std::uint8_t>& movie) {
    uLongf size = compressBound(static_cast<uLong>(movie.size()));
    std::vector<std::uint8_t> packed(size);
    // Any result other than Z_OK throws, so no half-compressed movie is ever written into the
    // collection.
    if (compress(packed.data(), &size, movie.data() + 8, static_cast<uLong>(movie.size() - 8)) != Z_OK) {
        throw std::runtime_error("zlib failed");
    }
    packed.resize(size);
    // A CWS movie keeps the 8-byte header with no extra length field, and the zlib body starts at
    // byte 8.
    return withBody(movie, 'C', packed, false);
}

// Encodes with LZMA preset 6 through the ".lzma" (alone) encoder, then cuts the result down to the
// layout a ZWS movie uses.
std::vector<std::uint8_t> compressLzma(const std::vector<std::uint8_t>& movie) {
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    lzma_stream z = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&z, &options) != LZMA_OK) {
        throw std::runtime_error("lzma failed");
    }
    // A single lzma_code call with LZMA_FINISH must do all the work in a buffer 1024 bytes larger
    // than the movie; if the output does not fit, the result is not LZMA_STREAM_END and the
    // function throws.
    std::vector<std::uint8_t> packed(movie.size() + 1024);
    z.next_in = movie.data() + 8;
    z.avail_in = movie.size() - 8;
    z.next_out = packed.data();
    z.avail_out = packed.size();
    const lzma_ret result = lzma_code(&z, LZMA_FINISH);
    // The written size is read from avail_out before lzma_end frees the stream.
    packed.resize(packed.size() - z.avail_out);
    lzma_end(&z);
    if (result != LZMA_STREAM_END) {
        throw std::runtime_error("lzma did not finish");
    }
    // The ".lzma" header's 8 bytes of size are not in a movie: properties, then the data.
    packed.erase(packed.begin() + 5, packed.begin() + 13);
    // After the cut the body holds the 5 property bytes and then the data, and withBody puts the
    // 4-byte length between the header and them.
    return withBody(movie, 'Z', packed, true);
}

// The header bytes are written as they stand; each tag adds 13 bytes with one data byte inside,
// then four bytes ending in 13, the tag's own length.
std::vector<std::uint8_t> flv(int videoCodec, int soundFormat) {
    std::vector<std::uint8_t> out = {'F', 'L', 'V', 1, 0x05, 0, 0, 0, 9, 0, 0, 0, 0};
    const auto tag = [&out](std::uint8_t type, std::uint8_t first) {
        const std::vector<std::uint8_t> t = {type, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, first, 0};
        out.insert(out.end(), t.begin(), t.end());
        out.insert(out.end(), {0, 0, 0, 13});
    };
    // A negative soundFormat leaves out the audio tag; otherwise its data byte holds the format in
    // the high four bits and 0x0F in the low ones, so format 10 gives 0xAF.
    if (soundFormat >= 0) {
        tag(8, static_cast<std::uint8_t>(soundFormat << 4 | 0x0F));
    }
    // The video tag is always written, after any audio tag; its data byte is 0x10 ORed with the
    // codec, so codec 7 gives 0x17.
    tag(9, static_cast<std::uint8_t>(0x10 | videoCodec));
    return out;
}

// Only folders made through folder() are returned, in the order they are written; the tree books
// land under root/tree but are not in the list.
std::vector<fs::path> write(const fs::path& root, const Options& options) {
    std::vector<fs::path> books;
    // Records the folder for the answer and hands back its path, so each named book is listed
    // exactly once.
    const auto folder = [&](const std::string& name) {
        books.push_back(root / name);
        return root / name;
    };

    const fs::path good = folder("good");
    // The start movie opens GoodPop.swf as a pop-up and goes full screen, and the pop-up is
    // written into the book's contents folder, where the check looks for it.
    book(good, "Good",
         movie({{"function", "PopUpForm@@@GoodPop.swf@@@1@@@50@@@Pop"}, {"QORV", "function_full"}}), true);
    put(good / "Good_Page_img" / "contents" / "GoodPop.swf", movie({{"QORV", "function_close"}}));

    const fs::path pops = folder("popups");
    // Two pop-ups are named but only Present.swf is written, so Absent.swf is the one file the
    // check must report as missing.
    book(pops, "Pops",
         movie({{"function", "PopUpForm@@@Present.swf@@@1@@@50@@@Here"},
                {"function", "PopUpForm@@@Absent.swf@@@1@@@50@@@Gone"}}));
    put(pops / "Pops_Page_img" / "contents" / "Present.swf", movie({}));

    const fs::path cases = folder("case");
    swf::Actions loads;
    loads.getUrl("clash.swf", "_level1");
    // The pop-up is named CasePop.SWF while the disc holds casepop.swf, and the extra action loads
    // clash.swf, written twice below in names that differ only in case, so one book gives both
    // case findings.
    book(cases, "Case", movie({{"function", "PopUpForm@@@CasePop.SWF"}}, loads), true);
    put(cases / "casepop.swf", movie({}));
    put(cases / "clash.swf", movie({}));
    put(cases / "Clash.swf", movie({}));

    const fs::path as3 = folder("as3");
    book(as3, "As3", as3Book());
    // Written so that the pop-up named by the ActionScript 3 code is found and the book's only
    // note is the network read.
    put(as3 / "As3_Page_img" / "contents" / "As3Pop.swf", movie({}));

    const fs::path cws = folder("cws");
    // Both compressed books send the same single command as Good, so a different verdict could
    // come only from the compression.
    book(cws, "Cws", compressZlib(movie({{"QORV", "function_full"}})));
    const fs::path zws = folder("zws");
    book(zws, "Zws", compressLzma(movie({{"QORV", "function_full"}}, {}, 13)));

    const fs::path video = folder("video");
    book(video, "Video", videoBook());
    const std::pair<const char*, int> codecs[] = {
        {"h263.flv", 2}, {"screen.flv", 3}, {"vp6.flv", 4}, {"vp6a.flv", 5}, {"h264.flv", 7}};
    for (const auto& [file, codec] : codecs) {
        // Each FLV named in videoBook's actions is written with its codec; h264.flv alone gets
        // sound format 10, the others 2.
        put(video / file, flv(codec, codec == 7 ? 10 : 2));
    }

    const fs::path unknown = folder("unknown");
    // An unknown sub-command comes before a known one, so the report shows one unknown and one
    // carried-out command, in that order.
    book(unknown, "Unknown", movie({{"QORV", "function_nosuch@@@x"}, {"QORV", "function_full"}}));

    const fs::path web = folder("web");
    swf::Actions link;
    link.getUrl("http://example.org/more", "_blank");
    book(web, "Web", movie({}, link));

    const fs::path print = folder("print");
    book(print, "Print", printBook());

    const fs::path damaged = folder("damaged");
    // A CWS movie cut to half its length, so its zlib body ends early.
    std::vector<std::uint8_t> broken = compressZlib(movie({{"QORV", "function_full"}}));
    broken.resize(broken.size() / 2);
    book(damaged, "Damaged", broken);

    const fs::path vars = folder("pagevars");
    book(vars, "Vars", movie({}));
    // Written after book(), so these five bytes, zeros among them, replace the readable page
    // variables book() had written.
    put(vars / "Vars_Page_img" / "Page_var.txt", {0x00, 0xFF, 0x13, 0x37, 0x00});

    // With the default 100 books, i / 10 puts ten books on each of shelf0 to shelf9, e.g. Tree37
    // under tree/shelf3/Tree37, each in its own folder with its start movie and its pop-up.
    for (int i = 0; i < options.treeBooks; ++i) {
        const std::string name = "Tree" + std::to_string(i);
        book(root / "tree" / ("shelf" + std::to_string(i / 10)) / name, name,
             movie({{"QORV", "function_full"}, {"function", "PopUpForm@@@" + name + "Pop.swf"}}));
        put(root / "tree" / ("shelf" + std::to_string(i / 10)) / name / (name + "_Page_img") / "contents" /
                (name + "Pop.swf"),
            movie({}));
    }
    return books;
}

} // namespace checkcollection
