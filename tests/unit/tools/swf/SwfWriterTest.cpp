// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/swf/SwfWriter.h"
#include "tools/swf/BitWriter.h"
#include "tools/swf/BootstrapMovie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

namespace {

// "0101 1" -> 0x58: expected bit fields written out, padded with zeros to whole bytes.
Bytes bits(std::string_view text) {
    // Each '0' or '1' is one bit, taken most significant bit first; any other character, such as a
    // space, is skipped, so a pattern can be grouped by field.
    Bytes out;
    int n = 0;
    for (char c : text) {
        if (c != '0' && c != '1') {
            continue;
        }
        // A fresh zero byte starts at every eighth bit, so a final partial byte keeps zeros in its
        // unused low bits.
        if (n % 8 == 0) {
            out.push_back(0);
        }
        if (c == '1') {
            // Bit n sets mask 0x80 >> (n % 8) in the current byte: for "0101 1", bits 1, 3 and 4
            // give 0x40 | 0x10 | 0x08 = 0x58.
            out.back() = static_cast<std::uint8_t>(out.back() | (0x80 >> (n % 8)));
        }
        ++n;
    }
    return out;
}

// Joins the parts in the order given, so an expected body can be built from separately derived
// pieces.
Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// Mirrors how the movie stores a string: its raw bytes and then a single zero terminator.
Bytes text(std::string_view s) {
    Bytes out(s.begin(), s.end());
    out.push_back(0);
    return out;
}

// One parsed tag: the code from the upper ten bits of its header, whether the 32-bit length form
// was used, and its body.
struct Tag {
    std::uint16_t code;
    bool longForm;
    Bytes body;
};

// Reads a written movie back: header fields and the tag list, checking the framing as it goes.
struct ParsedMovie {
    std::uint8_t version = 0;
    std::uint32_t fileLength = 0;
    std::uint16_t frameRate = 0;
    std::uint16_t frameCount = 0;
    std::vector<Tag> tags;

    // Returns copies of the matching tags in file order, so an index into the result follows the
    // order the tags were written.
    std::vector<Tag> withCode(std::uint16_t code) const {
        std::vector<Tag> out;
        std::copy_if(tags.begin(), tags.end(), std::back_inserter(out),
                     [&](const Tag& t) { return t.code == code; });
        return out;
    }
};

ParsedMovie parse(const Bytes& data) {
    ParsedMovie m;
    // The signature, version and 32-bit length fill the first eight bytes, and the stage rectangle
    // starts at byte 8.
    EXPECT_GE(data.size(), 8U);
    EXPECT_EQ(std::string(data.begin(), data.begin() + 3), "FWS");
    m.version = data[3];
    m.fileLength = data[4] | data[5] << 8 | data[6] << 16 | static_cast<std::uint32_t>(data[7]) << 24;
    // The top five bits of the rectangle give the width of each of its four fields. For the
    // 550x400 stage the first byte is 0x78, so 0x78 >> 3 = 15 and the rectangle takes 5 + 60 = 65
    // bits.
    const unsigned rectBits = 5 + 4 * (data[8] >> 3);
    // The rectangle is padded to whole bytes, so 65 bits occupy 9 bytes and the frame rate starts
    // at byte 17.
    std::size_t pos = 8 + (rectBits + 7) / 8;
    // The tests read the frame rate as 8.8 fixed point stored little-endian: 24.0 is 0x1800 and
    // 12.5 is 0x0C80.
    m.frameRate = static_cast<std::uint16_t>(data[pos] | data[pos + 1] << 8);
    m.frameCount = static_cast<std::uint16_t>(data[pos + 2] | data[pos + 3] << 8);
    pos += 4;
    // The loop needs at least the two header bytes of another tag before it reads one.
    while (pos + 2 <= data.size()) {
        const auto head = static_cast<std::uint16_t>(data[pos] | data[pos + 1] << 8);
        pos += 2;
        // A six-bit length of 0x3F means a 32-bit little-endian length follows. A real length of
        // 63 therefore has to use the long form.
        Tag t{static_cast<std::uint16_t>(head >> 6), (head & 0x3F) == 0x3F, {}};
        std::size_t length = head & 0x3F;
        if (t.longForm) {
            length = data[pos] | data[pos + 1] << 8 | data[pos + 2] << 16 |
                     static_cast<std::size_t>(data[pos + 3]) << 24;
            pos += 4;
        }
        // A length that runs past the data is reported and parsing stops, so the body copy below
        // never reads out of range.
        if (pos + length > data.size()) {
            ADD_FAILURE() << "tag " << t.code << " runs past the end";
            break;
        }
        t.body.assign(data.begin() + static_cast<std::ptrdiff_t>(pos),
                      data.begin() + static_cast<std::ptrdiff_t>(pos + length));
        pos += length;
        m.tags.push_back(t);
        // Parsing stops at End, so any bytes after it are left over and caught by the position
        // check below.
        if (t.code == swf::kTagEnd) {
            break;
        }
    }
    // Passes only when the last tag read ended exactly at the end of the data.
    EXPECT_EQ(pos, data.size()) << "bytes after the End tag";
    return m;
}

// Both helpers encode a single value with the writer under test, for later tests whose rectangle
// or matrix bits are pinned here.
Bytes rectBytes(const swf::Rect& r) {
    swf::BitWriter w;
    w.rect(r);
    return w.data();
}

Bytes matrixBytes(const swf::Matrix& m) {
    swf::BitWriter w;
    w.matrix(m);
    return w.data();
}

} // namespace

TEST(SwfBits, RectUsesTheWidestSignedField) {
    struct Case {
        swf::Rect rect;
        Bytes expected;
    };
    // 11000 and 8000 are the 550 and 400 pixel sizes in twips (20 per pixel). The largest, 11000,
    // fits 15 signed bits, which gives the width prefix 01111 in 0x78. The all-zero rectangle
    // needs a width of 0, so it is only five zero bits padded to one byte.
    const Case cases[] = {
        // The classic 550x400 stage.
        {{0, 11000, 0, 8000}, {0x78, 0x00, 0x05, 0x5F, 0x00, 0x00, 0x0F, 0xA0, 0x00}},
        {{0, 0, 0, 0}, {0x00}},
        // -1 needs one bit, 2 needs three: every field takes three.
        {{-1, 1, -2, 2}, bits("00011 111 001 110 010")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rectBytes(c.rect), c.expected) << c.rect.xMin << "," << c.rect.xMax;
    }
    // The largest magnitudes that fit 31-bit fields, and the first that does not.
    EXPECT_EQ(rectBytes({-1073741824, 1073741823, 0, 0}).size(), 1 + (5 + 4 * 31) / 8U);
    // INT32_MIN and INT32_MAX each need 32 bits, one more than the five-bit width prefix can
    // express.
    EXPECT_THROW(rectBytes({INT32_MIN, 0, 0, 0}), std::out_of_range);
    EXPECT_THROW(rectBytes({0, INT32_MAX, 0, 0}), std::out_of_range);
}

TEST(SwfBits, MatrixWritesOnlyThePartsItHas) {
    struct Case {
        const char* name;
        swf::Matrix matrix;
        Bytes expected;
    };
    // The translate case has no scale or rotate flag and 6-bit fields: 20 is 010100 and -20 is
    // 101100. Scales are 16.16 fixed point: 2.0 is 0x20000, which needs 19 signed bits (10011),
    // and -1.0 needs 18. In the rotate case both scales are 0, which differs from the identity, so
    // the scale flag is still set, with width 0. The translation there is (1, 0) in 2-bit fields.
    const Case cases[] = {
        {"identity", {}, {0x00}},
        {"translate", swf::Matrix::translate(20, -20), bits("0 0 00110 010100 101100")},
        {"scale", {2.0, 0.5, 0, 0, 0, 0}, bits("1 10011 0100000000000000000 0001000000000000000 0 00000")},
        {"negative scale",
         {-1.0, 1.0, 0, 0, 0, 0},
         bits("1 10010 110000000000000000 010000000000000000 0 00000")},
        {"rotate",
         {0.0, 0.0, 1.0, -1.0, 1, 0},
         bits("1 00000 1 10010 010000000000000000 110000000000000000 00010 01 00")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matrixBytes(c.matrix), c.expected) << c.name;
    }
    // A translation of INT32_MIN and a scale of 1e9 in 16.16 form both exceed 31 signed bits.
    EXPECT_THROW(matrixBytes(swf::Matrix::translate(INT32_MIN, 0)), std::out_of_range);
    EXPECT_THROW(matrixBytes({1e9, 1.0, 0, 0, 0, 0}), std::out_of_range);
}

TEST(SwfBits, StringsAreUtf8BytesWithOneTerminator) {
    swf::BitWriter w;
    // ub takes the bit count first: this writes 5 in three bits (101), and padding to the byte
    // gives 0xA0.
    w.ub(3, 5); // an unfinished bit field is padded before the string
    w.string("\xED\x95\x9C\xEA\xB8\x80 A");
    EXPECT_EQ(w.data(), (Bytes{0xA0, 0xED, 0x95, 0x9C, 0xEA, 0xB8, 0x80, ' ', 'A', 0}));
    // An embedded zero byte would end the string early once it is read back, so it is rejected.
    EXPECT_THROW(w.string(std::string("a\0b", 3)), std::invalid_argument);
    // 16 needs five unsigned bits, and 8 is outside the four-bit signed range of -8 to 7.
    EXPECT_THROW(w.ub(4, 16), std::out_of_range);
    EXPECT_THROW(w.sb(4, 8), std::out_of_range);
}

TEST(SwfWriter, HeaderCarriesLengthRateAndFrameCount) {
    struct Case {
        const char* name;
        double rate;
        std::function<void(swf::SwfWriter&)> build;
        std::uint16_t frames;
        std::uint16_t rateField;
    };
    // finish closes a movie that has no ShowFrame, so an empty movie still reports one frame. A
    // frame left open after the last showFrame adds one more, giving 2. 8.8 is stored as 0x08CD,
    // the fraction 0.8 * 256 = 204.8 being rounded to 205.
    const Case cases[] = {
        {"empty movie still has one frame", 24.0, [](swf::SwfWriter&) {}, 1, 0x1800},
        {"three frames", 12.5,
         [](swf::SwfWriter& m) {
             m.showFrame();
             m.showFrame();
             m.showFrame();
         },
         3, 0x0C80},
        {"an unclosed frame is closed", 8.8,
         [](swf::SwfWriter& m) {
             m.showFrame();
             m.doAction(swf::Actions().stop());
         },
         2, 0x08CD},
    };
    for (const Case& c : cases) {
        // The version is 8 here, which is why FileAttributes is expected as the first tag.
        swf::SwfWriter movie(swf::Stage{550, 400, c.rate, 8});
        c.build(movie);
        const Bytes data = movie.finish();
        const ParsedMovie m = parse(data);
        EXPECT_EQ(m.version, 8) << c.name;
        // The header's length field must equal the whole output, including the header itself.
        EXPECT_EQ(m.fileLength, data.size()) << c.name;
        EXPECT_EQ(m.frameCount, c.frames) << c.name;
        EXPECT_EQ(m.frameRate, c.rateField) << c.name;
        // The frame count in the header must agree with the number of ShowFrame tags actually
        // written.
        EXPECT_EQ(m.withCode(swf::kTagShowFrame).size(), c.frames) << c.name;
        ASSERT_FALSE(m.tags.empty());
        EXPECT_EQ(m.tags.front().code, swf::kTagFileAttributes) << c.name;
        EXPECT_EQ(m.tags.front().body, (Bytes{0, 0, 0, 0})) << "no AS3 flag";
        EXPECT_EQ(m.tags.back().code, swf::kTagEnd) << c.name;
        // A second finish returns the same bytes and appends nothing, but the movie stays closed,
        // so adding a frame afterwards throws.
        EXPECT_EQ(movie.finish(), data) << "finishing twice changes nothing";
        EXPECT_THROW(movie.showFrame(), std::logic_error);
    }
    // Before version 8 there is no FileAttributes tag.
    swf::SwfWriter old(swf::Stage{100, 100, 12, 6});
    // With version 6 and nothing built, the only tags are the closing ShowFrame and End, so
    // ShowFrame comes first.
    EXPECT_EQ(parse(old.finish()).tags.front().code, swf::kTagShowFrame);
    // A rate of 0 is rejected, and 256.0 does not fit the integer byte of the 8.8 field.
    EXPECT_THROW(swf::SwfWriter(swf::Stage{100, 100, 0.0, 8}), std::out_of_range);
    EXPECT_THROW(swf::SwfWriter(swf::Stage{100, 100, 256.0, 8}), std::out_of_range);
}

TEST(SwfWriter, TagHeadersSwitchToTheLongFormAt63Bytes) {
    struct Case {
        std::size_t length;
        bool forceLong;
        Bytes header;
    };
    // Code 64 shifted left by 6 is 0x1000, written little-endian as 00 10, and the short length is
    // added into the low six bits: 62 gives 3E 10. 300 is 0x012C, so its 32-bit length reads 2C 01
    // 00 00.
    const Case cases[] = {
        {0, false, {0x00, 0x10}},                  // code 64 << 6, length 0
        {62, false, {0x3E, 0x10}},                 // the longest short form
        {63, false, {0x3F, 0x10, 63, 0, 0, 0}},    // 63 itself means "long form follows"
        {300, false, {0x3F, 0x10, 0x2C, 1, 0, 0}}, //
        {5, true, {0x3F, 0x10, 5, 0, 0, 0}},       // tags that always use the long form
    };
    for (const Case& c : cases) {
        swf::SwfWriter movie;
        const Bytes body(c.length, 0xAB);
        movie.tag(64, body, c.forceLong);
        const Bytes data = movie.finish();
        const ParsedMovie m = parse(data);
        const auto tags = m.withCode(64);
        ASSERT_EQ(tags.size(), 1U) << c.length;
        EXPECT_EQ(tags[0].body, body) << c.length;
        const Bytes expected = concat({c.header, body});
        // The header and body are searched for anywhere, because the header and FileAttributes
        // come before the tag.
        EXPECT_NE(std::search(data.begin(), data.end(), expected.begin(), expected.end()), data.end())
            << c.length;
    }
    swf::SwfWriter movie;
    // 1024 needs eleven bits, but the header leaves ten for the code.
    EXPECT_THROW(movie.tag(1024, {}), std::out_of_range);
}

TEST(SwfActions, PushEncodesEachType) {
    struct Case {
        const char* name;
        swf::Value value;
        Bytes payload;
    };
    // Each payload starts with a type byte: 0 string, 7 32-bit integer, 6 double, 5 boolean, 2
    // null, 3 undefined, 4 register, 8 one-byte constant index and 9 two-byte index. A constant of
    // 255 still fits one byte, while 256 switches to the little-endian form 00 01. The value
    // 1.0000000000000002 differs from 1.0 only in its lowest bit, which lands in the fifth payload
    // byte.
    const Case cases[] = {
        {"string", "ab", {0, 'a', 'b', 0}},
        {"empty string", "", {0, 0}},
        {"integer", -2, {7, 0xFE, 0xFF, 0xFF, 0xFF}},
        // Doubles store their high 32 bits first.
        {"double", 1.0, {6, 0x00, 0x00, 0xF0, 0x3F, 0, 0, 0, 0}},
        {"double low bits", 1.0000000000000002, {6, 0x00, 0x00, 0xF0, 0x3F, 1, 0, 0, 0}},
        {"true", true, {5, 1}},
        {"false", false, {5, 0}},
        {"null", swf::Null{}, {2}},
        {"undefined", swf::Undefined{}, {3}},
        {"register", swf::Register{3}, {4, 3}},
        {"constant", swf::Constant{255}, {8, 255}},
        {"wide constant", swf::Constant{256}, {9, 0x00, 0x01}},
    };
    for (const Case& c : cases) {
        const Bytes code = swf::Actions().push(c.value).bytes();
        // A push action is 0x96 with a 16-bit little-endian length. These payloads are all under
        // 256 bytes, so the high length byte is 0.
        const Bytes expected = concat({{0x96, static_cast<std::uint8_t>(c.payload.size()), 0}, c.payload});
        EXPECT_EQ(code, expected) << c.name;
    }
    // Several values share one action.
    EXPECT_EQ(swf::Actions().push({"x", 1}).bytes(), (Bytes{0x96, 8, 0, 0, 'x', 0, 7, 1, 0, 0, 0}));
    // A constant pool is action 0x88: a 16-bit entry count, then each string with its terminator,
    // 7 bytes in all here.
    EXPECT_EQ(swf::Actions().constantPool({"a", "bc"}).bytes(),
              (Bytes{0x88, 7, 0, 2, 0, 'a', 0, 'b', 'c', 0}));
    // 70000 bytes cannot be described by the 16-bit action length.
    EXPECT_THROW(swf::Actions().push(std::string(70000, 'x')), std::length_error);
}

TEST(SwfActions, JumpsCountFromTheEndOfTheJump) {
    // Forward: if_ skips the Stop; the offset counts from the byte after the If.
    swf::Actions forward;
    const swf::Label skip = forward.newLabel();
    // Push true takes 5 bytes, and the If (0x9D) ends at byte 10. Stop and Play take one byte
    // each, so the label sits at 12 and the offset is 12 - 10 = 2.
    forward.push(true).if_(skip).stop().play().bind(skip).nextFrame();
    EXPECT_EQ(forward.bytes(), (Bytes{0x96, 2, 0, 5, 1, 0x9D, 2, 0, 2, 0, 0x07, 0x06, 0x04}));

    // Backward: a loop head before the jump gives a negative offset that includes the jump itself.
    swf::Actions backward;
    const swf::Label loop = backward.newLabel();
    // The loop label is at byte 1 and the jump ends at byte 7, so the offset is 1 - 7 = -6,
    // written FA FF.
    backward.play().bind(loop).stop().jump(loop);
    EXPECT_EQ(backward.bytes(), (Bytes{0x06, 0x07, 0x99, 2, 0, 0xFA, 0xFF}));

    // A jump to itself, and a label used before and after it.
    swf::Actions both;
    const swf::Label mid = both.newLabel();
    // The first jump ends at byte 5, where the label is bound, giving an offset of 0. The second
    // jump ends at 10, giving 5 - 10 = -5 (FB FF).
    both.jump(mid).bind(mid).jump(mid);
    EXPECT_EQ(both.bytes(), (Bytes{0x99, 2, 0, 0, 0, 0x99, 2, 0, 0xFB, 0xFF}));

    // A jump whose label is never bound fails when the bytes are produced, not when the jump is
    // added.
    swf::Actions unbound;
    unbound.jump(unbound.newLabel());
    EXPECT_THROW(unbound.bytes(), std::logic_error);
    swf::Actions twice;
    const swf::Label l = twice.newLabel();
    twice.bind(l);
    EXPECT_THROW(twice.bind(l), std::logic_error);
    // Label 5 was never created by this Actions, so it is refused immediately.
    EXPECT_THROW(swf::Actions().jump(swf::Label{5}), std::invalid_argument);

    swf::Actions far;
    const swf::Label end = far.newLabel();
    far.jump(end);
    // 33000 one-byte Pops put the label beyond 32767, the largest forward offset a signed 16-bit
    // field holds.
    for (int i = 0; i < 33000; ++i) {
        far.pop();
    }
    far.bind(end);
    EXPECT_THROW(far.bytes(), std::out_of_range);
}

TEST(SwfActions, DefineFunction2LaysOutFlagsAndRegisters) {
    struct Case {
        const char* name;
        swf::Function2 function;
        std::uint8_t registerCount;
        Bytes flags;
        std::vector<std::uint8_t> paramRegisters;
    };
    // Register 0 is never handed out, and preloaded values take the next registers in a fixed
    // order (this, arguments, super, root, parent, global), followed by the parameters and then
    // the locals. In the second case this, root and global take 1 to 3, a takes 4, and the two
    // locals take 5 and 6, so 7 registers are used. By default the flags are 0x2A, the three
    // suppress flags. Each preload or cleared suppress flag changes its own bit, as 0xD5 with 0x01
    // shows when all six are preloaded.
    const Case cases[] = {
        {"plain", {.name = "", .params = {"a", "b"}}, 3, {0x2A, 0x00}, {1, 2}},
        {"preloads take the first registers",
         {.name = "f",
          .params = {"a"},
          .localRegisters = 2,
          .preloadThis = true,
          .preloadRoot = true,
          .preloadGlobal = true,
          .suppressThis = false},
         7,
         {0x68 | 0x01, 0x01},
         {4}},
        {"everything preloaded",
         {.name = "",
          .params = {"a"},
          .preloadThis = true,
          .preloadArguments = true,
          .preloadSuper = true,
          .preloadRoot = true,
          .preloadParent = true,
          .preloadGlobal = true,
          .suppressThis = false,
          .suppressArguments = false,
          .suppressSuper = false},
         8,
         {0xD5, 0x01},
         {7}},
    };
    for (const Case& c : cases) {
        const swf::Function2& f = c.function;
        swf::Actions body;
        body.push(true).return_();
        // The body is Push true (5 bytes) plus Return (0x3E), which gives the body size of 6
        // written below.
        const Bytes code = swf::Actions().defineFunction2(f, body).bytes();

        swf::BitWriter header;
        header.string(f.name);
        header.u16(static_cast<std::uint16_t>(f.params.size()));
        // The register count is a single byte, so a function needing more than 255 registers
        // cannot be encoded.
        header.u8(c.registerCount);
        header.bytes(c.flags);
        for (std::size_t i = 0; i < f.params.size(); ++i) {
            header.u8(c.paramRegisters[i]);
            header.string(f.params[i]);
        }
        header.u16(6); // body size
        // DefineFunction2 is action 0x8E, whose length covers only the header built here. The body
        // follows outside that length.
        const Bytes expected = concat(
            {{0x8E, static_cast<std::uint8_t>(header.size()), 0}, header.data(), {0x96, 2, 0, 5, 1, 0x3E}});
        EXPECT_EQ(code, expected) << c.name;
    }
    swf::Function2 f{.params = {"x"}, .localRegisters = 1};
    // Parameter x takes register 1, so the only local is register 2. Asking for local 1 or
    // parameter 1 is beyond what f declares.
    EXPECT_EQ(f.localRegister(0), 2);
    EXPECT_THROW(f.localRegister(1), std::out_of_range);
    EXPECT_THROW(f.paramRegister(1), std::out_of_range);
    // Preloading this while its suppress flag is still set is a contradiction, so defineFunction2
    // refuses it.
    f.preloadThis = true; // while suppressThis is still set
    EXPECT_THROW(swf::Actions().defineFunction2(f, {}), std::invalid_argument);
    // 255 locals plus the reserved register 0 need 256 registers, more than the one-byte count
    // allows.
    swf::Function2 crowded{.localRegisters = 255};
    EXPECT_THROW(crowded.registerCount(), std::out_of_range);
}

TEST(SwfActions, IdiomsCompileAsTheAuthoringToolDoes) {
    struct Case {
        const char* name;
        swf::Actions actions;
        swf::Actions expected;
    };
    const auto pushArgs = [](swf::Actions& a) { a.push("x").getVariable(); };
    // A constant fscommand is a plain GetURL (0x83) whose URL is "FSCommand:" plus the command and
    // whose target is the argument. The dynamic forms instead push the URL and target and use
    // GetURL2 (0x9A) with flags 0. For addCallback the arguments are pushed last-first ahead of
    // their count 3, then the method is looked up on flash.external.ExternalInterface, and the
    // returned value is popped. loadMovieNum targets "_level" plus the level number, and gotoFrame
    // writes 258 as the little-endian 02 01.
    const Case cases[] = {
        {"constant fscommand", swf::Actions().fscommand("cmd", "arg"),
         swf::Actions().op(0x83, concat({text("FSCommand:cmd"), text("arg")}))},
        {"dynamic fscommand", swf::Actions().fscommand("cmd", pushArgs),
         swf::Actions().push("FSCommand:cmd").push("x").getVariable().op(0x9A, {0x00})},
        {"addCallback", swf::Actions().addCallback("cb", [](swf::Actions& a) { a.push("fn").getVariable(); }),
         swf::Actions()
             .push("fn")
             .getVariable()
             .push({swf::Null{}, "cb", 3, "flash"})
             .getVariable()
             .push("external")
             .getMember()
             .push("ExternalInterface")
             .getMember()
             .push("addCallback")
             .callMethod()
             .pop()},
        {"constant loadMovieNum", swf::Actions().loadMovieNum("a.swf", 2),
         swf::Actions().op(0x83, concat({text("a.swf"), text("_level2")}))},
        {"dynamic loadMovieNum", swf::Actions().loadMovieNum(pushArgs, 0),
         swf::Actions().push("x").getVariable().push("_level0").op(0x9A, {0x00})},
        {"getUrl2 flags", swf::Actions().getUrl2(swf::SendVars::Post, true, false),
         swf::Actions().op(0x9A, {0x42})},
        {"getUrl2 load variables", swf::Actions().getUrl2(swf::SendVars::Get, false, true),
         swf::Actions().op(0x9A, {0x81})},
        {"gotoFrame", swf::Actions().gotoFrame(258), swf::Actions().op(0x81, {2, 1})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.actions.bytes(), c.expected.bytes()) << c.name;
    }
    // A negative level has no "_level" name to load into.
    EXPECT_THROW(swf::Actions().loadMovieNum("a.swf", -1), std::invalid_argument);
    // Opcode 0x07 is below 0x80, and such actions carry no length or payload.
    EXPECT_THROW(swf::Actions().op(0x07, {1}), std::invalid_argument);
}

TEST(SwfWriter, DisplayListRecords) {
    swf::SwfWriter movie;
    // Character ids start at 1 in a new movie.
    const std::uint16_t shape = movie.defineShape({{{0, 20, 0, 20}, swf::Color::rgb(0x102030)}});
    EXPECT_EQ(shape, 1);
    movie.placeObject(
        {.depth = 3, .characterId = shape, .matrix = swf::Matrix::translate(20, -20), .name = "box"});
    movie.placeObject({.depth = 4, .characterId = shape});
    movie.moveObject(3, {2.0, 2.0, 0, 0, 0, 0});
    movie.removeObject(4);
    const ParsedMovie m = parse(movie.finish());

    const auto shapes = m.withCode(swf::kTagDefineShape);
    ASSERT_EQ(shapes.size(), 1U);
    // Bounds, one solid fill, no lines, then move to the corner and draw clockwise with fill style 1.
    const Bytes expectedShape = concat({{1, 0},
                                        rectBytes({0, 20, 0, 20}),
                                        {1, 0x00, 0x10, 0x20, 0x30, 0},
                                        bits("0001 0000"
                                             " 0 0 0 1 0 1 00001 0 0 1"
                                             " 1 1 0100 0 0 010100"
                                             " 1 1 0100 0 1 010100"
                                             " 1 1 0100 0 0 101100"
                                             " 1 1 0100 0 1 101100"
                                             " 000000")});
    // After the style tables, one fill bit and no line bits are set (0001 0000). A style-change
    // record moves to (0, 0) with 1-bit fields and selects fill style 1 in one bit. Four straight
    // edges, each written with 6-bit deltas (width code 0100, plus 2), go +20 along x, +20 along
    // y, -20 along x and -20 along y. Six zero bits end the shape.
    EXPECT_EQ(shapes[0].body, expectedShape);

    const auto places = m.withCode(swf::kTagPlaceObject2);
    ASSERT_EQ(places.size(), 3U);
    // Flags 0x26 mean a name, a matrix and a character id follow the depth (3) and the id (1). The
    // second place sets only the character flag (0x02). The move (0x05) keeps the character at
    // depth 3 and sends only a new matrix.
    EXPECT_EQ(places[0].body, concat({{0x26, 3, 0, 1, 0}, bits("0 0 00110 010100 101100"), text("box")}));
    EXPECT_EQ(places[1].body, (Bytes{0x02, 4, 0, 1, 0}));
    EXPECT_EQ(places[2].body, concat({{0x05, 3, 0}, matrixBytes({2.0, 2.0, 0, 0, 0, 0})}));
    ASSERT_EQ(m.withCode(swf::kTagRemoveObject2).size(), 1U);
    // RemoveObject2 carries only the depth, 4, as two little-endian bytes.
    EXPECT_EQ(m.withCode(swf::kTagRemoveObject2)[0].body, (Bytes{4, 0}));
}

TEST(SwfWriter, ShapesChooseTheTagTheirStylesNeed) {
    struct Case {
        const char* name;
        std::vector<swf::FilledRect> rects;
        std::uint16_t code;
    };
    const swf::FilledRect opaque{swf::Rect::pixels(0, 0, 10, 10), swf::Color::rgb(0xFF0000)};
    const swf::FilledRect translucent{swf::Rect::pixels(0, 0, 10, 10), {0, 0, 255, 128}};
    // Any colour with alpha below 255 forces DefineShape3. 300 fill styles exceed the one-byte
    // style count of DefineShape, so DefineShape2 is chosen. The huge rectangle still uses
    // DefineShape, because its long edges are split into shorter ones.
    const Case cases[] = {
        {"opaque", {opaque, opaque}, swf::kTagDefineShape},
        {"alpha", {opaque, translucent}, swf::kTagDefineShape3},
        {"many styles", std::vector<swf::FilledRect>(300, opaque), swf::kTagDefineShape2},
        // Edges longer than 65535 twips are split, not cut.
        {"huge", {{{-100000, 100000, 0, 200000}, swf::Color::rgb(0)}}, swf::kTagDefineShape},
    };
    for (const Case& c : cases) {
        swf::SwfWriter movie;
        movie.defineShape(c.rects);
        const ParsedMovie m = parse(movie.finish());
        EXPECT_EQ(m.withCode(c.code).size(), 1U) << c.name;
    }
    swf::SwfWriter movie;
    // A shape with no rectangles is rejected.
    EXPECT_THROW(movie.defineShape({}), std::invalid_argument);
}

TEST(SwfWriter, DeviceFontAndEditText) {
    swf::SwfWriter movie;
    const std::uint16_t font = movie.defineDeviceFont({.name = "_sans", .bold = true, .language = 3});
    swf::EditText field;
    field.bounds = {0, 2000, 0, 400};
    field.fontId = font;
    field.fontHeight = 360;
    field.color = swf::Color{1, 2, 3, 255};
    field.text = "\xED\x95\x9C\xEA\xB8\x80";
    field.variable = "msg";
    field.readOnly = true;
    field.noSelect = true;
    field.multiline = true;
    field.wordWrap = true;
    const std::uint16_t edit = movie.defineEditText(field);
    // Character ids are handed out in sequence, so the text field gets the id after the font.
    EXPECT_EQ(edit, font + 1);
    const ParsedMovie m = parse(movie.finish());

    ASSERT_EQ(m.withCode(swf::kTagDefineFont2).size(), 1U);
    // The font body is id 1, flags 0x05, language 3, then the name with a one-byte length and no
    // terminator, and four zero bytes with no glyphs.
    EXPECT_EQ(m.withCode(swf::kTagDefineFont2)[0].body,
              concat({{1, 0, 0x05, 3, 5}, {'_', 's', 'a', 'n', 's'}, {0, 0, 0, 0}}));
    ASSERT_EQ(m.withCode(swf::kTagDefineEditText).size(), 1U);
    // Flags ED 10 select the fields that follow: the font id 1, a height of 0x0168 = 360, the
    // colour RGBA, then the variable name and the initial text, each with a terminator.
    EXPECT_EQ(m.withCode(swf::kTagDefineEditText)[0].body, concat({{2, 0},
                                                                   rectBytes(field.bounds),
                                                                   {0xED, 0x10, 1, 0, 0x68, 1, 1, 2, 3, 255},
                                                                   text("msg"),
                                                                   text("\xED\x95\x9C\xEA\xB8\x80")}));

    swf::EditText bare;
    bare.bounds = {0, 100, 0, 100};
    swf::SwfWriter other;
    other.defineEditText(bare);
    // With no options set, both flag bytes are 0 and only the empty variable name follows the
    // bounds.
    EXPECT_EQ(parse(other.finish()).withCode(swf::kTagDefineEditText)[0].body,
              concat({{1, 0}, rectBytes(bare.bounds), {0x00, 0x00}, text("")}));

    swf::SwfWriter third;
    // The name's one-byte length rules out 256 characters, and an empty name is rejected as well.
    EXPECT_THROW(third.defineDeviceFont({.name = ""}), std::invalid_argument);
    EXPECT_THROW(third.defineDeviceFont({.name = std::string(256, 'f')}), std::invalid_argument);
    // Text containing a zero byte cannot be stored as a terminated string.
    field.text = std::string("a\0b", 3);
    EXPECT_THROW(third.defineEditText(field), std::invalid_argument);
}

TEST(SwfWriter, ButtonOffsetsPointAtTheConditions) {
    swf::SwfWriter movie;
    const std::uint16_t shape = movie.defineShape({{swf::Rect::pixels(0, 0, 10, 10), swf::Color::rgb(0)}});
    swf::Button button;
    button.records.push_back({.characterId = shape, .depth = 1, .states = swf::kButtonAllStates});
    button.records.push_back({.characterId = shape,
                              .depth = 2,
                              .states = swf::kButtonOver | swf::kButtonDown,
                              .matrix = swf::Matrix::translate(20, -20)});
    button.actions.push_back({swf::kOnRelease, swf::Actions().fscommand("a", "b")});
    button.actions.push_back({swf::kOnIdleToOverUp, swf::Actions().stop()});
    movie.defineButton(button);
    const ParsedMovie m = parse(movie.finish());
    ASSERT_EQ(m.withCode(swf::kTagDefineButton2).size(), 1U);

    // The first record has all four states (0x0F), character 1 and depth 1, and its matrix and
    // colour transform are one zero byte each. The second has over and down (0x06) at depth 2 with
    // a translation. A zero byte ends the records.
    const Bytes records = concat({{0x0F, 1, 0, 1, 0, 0x00, 0x00},
                                  {0x06, 1, 0, 2, 0},
                                  bits("0 0 00110 010100 101100"),
                                  {0x00},
                                  {0x00}});
    const Bytes release = concat({swf::Actions().fscommand("a", "b").bytes(), {0}});
    // After id 2 and a zero flag byte, the action offset counts from its own two bytes, so it is 2
    // plus the records' size. Each condition starts with the size of that condition (its two size
    // bytes, two condition bytes and its actions), and the last one uses 0. Release is 0x0008 and
    // idle-to-over-up is 0x0001. Each action list ends with a zero byte.
    const Bytes expected = concat({{2, 0, 0},
                                   {static_cast<std::uint8_t>(2 + records.size()), 0},
                                   records,
                                   {static_cast<std::uint8_t>(4 + release.size()), 0, 0x08, 0x00},
                                   release,
                                   {0, 0, 0x01, 0x00, 0x07, 0}});
    EXPECT_EQ(m.withCode(swf::kTagDefineButton2)[0].body, expected);

    swf::Button plain;
    plain.records.push_back({.characterId = shape});
    swf::SwfWriter other;
    other.defineButton(plain);
    // Without conditions the offset is 0.
    EXPECT_EQ(parse(other.finish()).withCode(swf::kTagDefineButton2)[0].body,
              (Bytes{1, 0, 0, 0, 0, 0x0F, 1, 0, 1, 0, 0x00, 0x00, 0x00}));
    swf::Button stateless;
    stateless.records.push_back({.characterId = shape, .states = 0});
    swf::SwfWriter third;
    // A record shown in no state is rejected.
    EXPECT_THROW(third.defineButton(stateless), std::invalid_argument);
}

TEST(SwfWriter, SaveReplacesTheFileWhole) {
    // A random suffix keeps separate runs from sharing a directory.
    const auto dir =
        std::filesystem::temp_directory_path() / ("swfwriter-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    const auto path = dir / "m.swf";
    {
        // Longer old content shows that save leaves none of the previous bytes behind.
        std::ofstream old(path);
        old << "old content that is longer than nothing";
    }
    swf::SwfWriter movie;
    movie.save(path);
    std::ifstream in(path, std::ios::binary);
    const Bytes saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved, movie.finish());
    // No .tmp file may be left next to the saved movie.
    EXPECT_FALSE(std::filesystem::exists(dir / "m.swf.tmp"));

    swf::SwfWriter other;
    // The parent directory does not exist, so the save must fail rather than succeed silently.
    EXPECT_ANY_THROW(other.save(dir / "missing" / "m.swf"));
    std::filesystem::remove_all(dir);
}

TEST(SwfBootstrap, OneFrameThatNamesWhatThePageUses) {
    const Bytes data = swf::bootstrapMovie();
    const ParsedMovie m = parse(data);
    EXPECT_EQ(m.version, 8);
    EXPECT_EQ(m.frameCount, 1);
    EXPECT_EQ(m.fileLength, data.size());
    std::vector<std::uint16_t> codes;
    for (const Tag& t : m.tags) {
        codes.push_back(t.code);
    }
    // The exact tag sequence is checked, so any added or reordered tag fails the test.
    EXPECT_EQ(codes, (std::vector<std::uint16_t>{swf::kTagFileAttributes, swf::kTagSetBackgroundColor,
                                                 swf::kTagDoAction, swf::kTagShowFrame, swf::kTagEnd}));
    const Bytes code = m.withCode(swf::kTagDoAction).at(0).body;
    // A name counts as present only when followed by its terminator, so a longer string that
    // merely starts with the name does not match.
    const auto contains = [&](const std::string& name) {
        const Bytes needle = text(name);
        return std::search(code.begin(), code.end(), needle.begin(), needle.end()) != code.end();
    };
    // What the page relies on by name; what the movie does with them the player's tests show.
    for (const char* name :
         {swf::kBootstrapSetCallback, swf::kBootstrapGetCallback, swf::kBootstrapHandedOverFunction,
          swf::kBootstrapBookVariable, swf::kBootstrapVariableCount, swf::kBootstrapFirstCount,
          swf::kBootstrapNamePrefix, swf::kBootstrapValuePrefix}) {
        EXPECT_TRUE(contains(name)) << name;
    }
    // The last byte of action code is the zero that ends the list, so the byte before it must be
    // Stop (0x07).
    EXPECT_EQ(code.end()[-2], 0x07) << "ends with Stop";
}
