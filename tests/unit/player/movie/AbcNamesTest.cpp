// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/movie/AbcNames.h"

#include "player/movie/SwfFile.h"
#include "tools/swf/Abc.h"
#include "tools/swf/SwfWriter.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace {

namespace abc = swf::abc;

QByteArray bytesOf(const std::vector<std::uint8_t>& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// A script that reads one property of the name given.
QByteArray abcReading(const std::function<std::uint32_t(abc::Abc&)>& name) {
    abc::Abc a;
    abc::Code init;
    init.getLocal(0).pushScope().getLex(name(a)).getProperty(a.qname("", "os")).pop().returnVoid();
    a.script(a.method(0, init, 2, 1, 1));
    return bytesOf(a.bytes());
}

const std::array<movie::ClassRename, 1> kRenames{{{"flash.system", "Capabilities", "Renamed"}}};
const std::array<movie::ClassRename, 1> kRenamedAgain{{{"flash.system", "Renamed", "Again"}}};

QByteArray as3Movie(const QByteArray& abcBlock, bool compressed) {
    swf::SwfWriter w(
        swf::Stage{.width = 100, .height = 100, .frameRate = 30.0, .version = 10, .actionScript3 = true});
    w.doAbc(std::vector<std::uint8_t>(abcBlock.begin(), abcBlock.end()));
    w.showFrame();
    const QByteArray plain = bytesOf(w.finish());
    // "CWS": the same header, then the body in zlib (qCompress puts the length before the stream).
    return compressed ? "CWS" + plain.sliced(3, 5) + qCompress(plain.sliced(8), 9).sliced(4) : plain;
}

} // namespace

// Only a reference to the class in its own package is renamed; a block that renames nothing, or that
// cannot be read, is left.
TEST(AbcNames, OnlyTheEnginesClassIsRenamed) {
    const struct {
        const char* name;
        QByteArray abc;
        bool renamed;
    } cases[] = {
        {"a name in the package",
         abcReading([](abc::Abc& a) { return a.qname("flash.system", "Capabilities"); }), true},
        {"an imported name", abcReading([](abc::Abc& a) {
             return a.multiname("Capabilities", {"", "book.pages", "flash.system"});
         }),
         true},
        {"a class of the book's own package",
         abcReading([](abc::Abc& a) { return a.qname("book.pages", "Capabilities"); }), false},
        {"a name looked up in the book's packages only", abcReading([](abc::Abc& a) {
             return a.multiname("Capabilities", {"", "book.pages"});
         }),
         false},
        {"another class of the package",
         abcReading([](abc::Abc& a) { return a.qname("flash.system", "System"); }), false},
        {"a block cut short",
         abcReading([](abc::Abc& a) { return a.qname("flash.system", "Capabilities"); }).first(20), false},
        {"no block", QByteArray(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray out = movie::renamedAbc(c.abc, kRenames);
        EXPECT_EQ(!out.isEmpty(), c.renamed);
        if (c.renamed) {
            // The reference now names the new name in the same package, and nothing names the old one.
            EXPECT_TRUE(movie::renamedAbc(out, kRenames).isEmpty());
            EXPECT_FALSE(movie::renamedAbc(out, kRenamedAgain).isEmpty());
            // Only the constant pool grew, by the new name; the code after it is the same.
            EXPECT_EQ(out.size(), c.abc.size() + 1 + 7);
            EXPECT_TRUE(out.endsWith(c.abc.sliced(c.abc.size() - 12)));
        }
    }
}

// In a movie, the prelude goes ahead of the movie's own code; a movie that reads none of the classes, and
// one that is damaged, stay as they were.
TEST(AbcNames, MoviesGetThePreludeAheadOfTheirCode) {
    const QByteArray reading =
        abcReading([](abc::Abc& a) { return a.qname("flash.system", "Capabilities"); });
    const QByteArray prelude("PRELUDE");
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed);
        QByteArray movie = as3Movie(reading, compressed);
        ASSERT_TRUE(movie::renameClasses(movie, kRenames, prelude));
        ASSERT_TRUE(movie.startsWith("FWS\x0A"));
        const movie::SwfFile swf = movie::readSwf(movie);
        EXPECT_TRUE(swf.problem.isEmpty()) << swf.problem.toStdString();
        const qsizetype preludeAt = swf.tags.indexOf(prelude);
        const qsizetype codeAt = swf.tags.indexOf("Renamed");
        EXPECT_GT(preludeAt, 0);
        EXPECT_GT(codeAt, preludeAt);
        EXPECT_EQ(swf.tags.count("Capabilities"), 1); // the pool keeps the old text, unused
    }
    const QByteArray untouched[] = {
        as3Movie(abcReading([](abc::Abc& a) { return a.qname("flash.system", "System"); }), false),
        as3Movie(reading, false).first(40),
        bytesOf(swf::SwfWriter(swf::Stage{.width = 100, .height = 100, .frameRate = 30.0, .version = 8})
                    .finish()),
        QByteArray("<html></html>"),
    };
    for (const QByteArray& file : untouched) {
        QByteArray movie = file;
        EXPECT_FALSE(movie::renameClasses(movie, kRenames, prelude));
        EXPECT_EQ(movie, file);
    }
}
