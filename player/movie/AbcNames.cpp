// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/movie/AbcNames.h"

#include "player/movie/ByteReader.h"
#include "player/movie/SwfFile.h"

#include <QSet>
#include <vector>

namespace movie {

namespace {

constexpr int kDoAbcOld = 72;
constexpr int kDoAbc = 82;
constexpr int kEnd = 0;
constexpr std::uint8_t kPackageNamespace = 0x16;
constexpr std::uint32_t kLazyInitialize = 1;

// Seven bits a byte, low bits first, with the high bit set while more follow: 300 is written 0xAC
// 0x02.
void appendU30(QByteArray& out, std::uint32_t value) {
    do {
        auto byte = static_cast<char>(value & 0x7F);
        value >>= 7;
        if (value != 0) {
            byte = static_cast<char>(byte | 0x80);
        }
        out.append(byte);
    } while (value != 0);
}

// Four bytes, lowest first: 300 is written 2C 01 00 00.
void appendU32(QByteArray& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.append(static_cast<char>((value >> shift) & 0xFF));
    }
}

// Always the long header, whatever the size: the low six bits are 0x3F, then the length follows as
// 32 bits; code 82 gives 82 << 6 | 63 = 0x14BF, written BF 14.
void appendTag(QByteArray& out, int code, const QByteArray& data) {
    const auto header = static_cast<std::uint16_t>((code << 6) | 0x3F);
    out.append(static_cast<char>(header & 0xFF)).append(static_cast<char>(header >> 8));
    appendU32(out, static_cast<std::uint32_t>(data.size()));
    out.append(data);
}

// One entry of the multiname pool, where it lies in the block, and the fields a rename looks at.
struct Multiname {
    qsizetype start = 0, end = 0;
    std::uint8_t kind = 0;
    std::uint32_t ns = 0;  // a QName's namespace
    std::uint32_t set = 0; // a Multiname's namespace set
    std::uint32_t name = 0;
    bool qualified = false; // QName
    bool inSet = false;     // Multiname
};

// The constant pool up to its multinames: the rest of the block needs no reading.
struct Pool {
    // Offsets the rewrite copies between: the string count, the first string, the end of the
    // strings, the first multiname after its count, and the end of the multinames.
    qsizetype stringCountAt = 0, stringsAt = 0, stringsEnd = 0, multinamesAt = 0, multinamesEnd = 0;
    std::uint32_t stringCount = 0;
    // These lists start with an entry for index 0, which the pool leaves out, so strings[i] is
    // string i; multinames has no such entry, so multinames[i] is entry i + 1.
    std::vector<QByteArrayView> strings{QByteArrayView()};
    std::vector<std::pair<std::uint8_t, std::uint32_t>> namespaces{{0, 0}};
    std::vector<std::vector<std::uint32_t>> namespaceSets{{}};
    std::vector<Multiname> multinames;
};

// A count n is followed by n - 1 numbers, so 0 and 1 both mean none.
bool skipNumbers(ByteReader& r) {
    const std::uint32_t count = r.u30();
    for (std::uint32_t i = 1; i < count && !r.overrun(); ++i) {
        r.u30();
    }
    return !r.overrun();
}

// A kind not listed fails the whole read, as its length is unknown; only QName and Multiname kinds
// keep fields, and the others are stepped over.
bool readMultiname(ByteReader& r, Multiname& m) {
    m.start = r.position();
    m.kind = r.u8();
    switch (m.kind) {
    case 0x07: // QName
    case 0x0D: // QNameA
        m.ns = r.u30();
        m.name = r.u30();
        m.qualified = true;
        break;
    case 0x0F: // RTQName
    case 0x10: // RTQNameA
        r.u30();
        break;
    case 0x11: // RTQNameL
    case 0x12: // RTQNameLA
        break;
    case 0x09: // Multiname
    case 0x0E: // MultinameA
        m.name = r.u30();
        m.set = r.u30();
        m.inSet = true;
        break;
    case 0x1B: // MultinameL
    case 0x1C: // MultinameLA
        r.u30();
        break;
    case 0x1D: { // a generic type's name: the type, then its parameters
        r.u30();
        const std::uint32_t params = r.u30();
        for (std::uint32_t i = 0; i < params && !r.overrun(); ++i) {
            r.u30();
        }
        break;
    }
    default:
        return false;
    }
    m.end = r.position();
    return !r.overrun();
}

bool readPool(QByteArrayView abc, Pool& pool) {
    ByteReader r(abc.data(), abc.size());
    r.u16();                                  // minor version
    r.u16();                                  // major version
    if (!skipNumbers(r) || !skipNumbers(r)) { // ints, uints
        return false;
    }
    const std::uint32_t doubles = r.u30();
    // Doubles take a fixed eight bytes each, so they are skipped in one step.
    if (doubles > 1) {
        r.skip(qsizetype(doubles - 1) * 8);
    }
    pool.stringCountAt = r.position();
    pool.stringCount = r.u30();
    pool.stringsAt = r.position();
    // Each view is clipped to the block: a size running past its end gives a shorter view, and the
    // overrun stops the loop and fails the read.
    for (std::uint32_t i = 1; i < pool.stringCount && !r.overrun(); ++i) {
        const std::uint32_t size = r.u30();
        const qsizetype at = r.position();
        r.skip(size);
        pool.strings.push_back(
            abc.sliced(std::min(at, abc.size()), std::min<qsizetype>(size, r.position() - at)));
    }
    pool.stringsEnd = r.position();
    const std::uint32_t namespaces = r.u30();
    for (std::uint32_t i = 1; i < namespaces && !r.overrun(); ++i) {
        const std::uint8_t kind = r.u8();
        pool.namespaces.emplace_back(kind, r.u30());
    }
    const std::uint32_t sets = r.u30();
    for (std::uint32_t i = 1; i < sets && !r.overrun(); ++i) {
        std::vector<std::uint32_t>& set = pool.namespaceSets.emplace_back();
        const std::uint32_t size = r.u30();
        for (std::uint32_t j = 0; j < size && !r.overrun(); ++j) {
            set.push_back(r.u30());
        }
    }
    const std::uint32_t multinames = r.u30();
    // Taken after the count, so that count is copied unchanged along with the namespaces and sets
    // before it.
    pool.multinamesAt = r.position();
    for (std::uint32_t i = 1; i < multinames && !r.overrun(); ++i) {
        if (!readMultiname(r, pool.multinames.emplace_back())) {
            return false;
        }
    }
    pool.multinamesEnd = r.position();
    return !r.overrun();
}

// An index past the strings read gives an empty view instead of reading beyond the list.
QByteArrayView stringAt(const Pool& pool, std::uint32_t index) {
    return index < pool.strings.size() ? pool.strings[index] : QByteArrayView();
}

// The new name index of a multiname the rename covers, or 0.
std::uint32_t renamedIndex(const Pool& pool, const Multiname& m, const ClassRename& rename,
                           const QSet<std::uint32_t>& packageNamespaces, std::uint32_t newName) {
    if (m.name == 0 || stringAt(pool, m.name) != rename.name) {
        return 0;
    }
    // A QName matches when its namespace is one of the package's; a Multiname matches when any
    // namespace of its set is.
    if (m.qualified) {
        return packageNamespaces.contains(m.ns) ? newName : 0;
    }
    if (m.inSet && m.set < pool.namespaceSets.size()) {
        for (const std::uint32_t ns : pool.namespaceSets[m.set]) {
            if (packageNamespaces.contains(ns)) {
                return newName;
            }
        }
    }
    return 0;
}

} // namespace

QByteArray renamedAbc(QByteArrayView abc, std::span<const ClassRename> renames) {
    Pool pool;
    if (!readPool(abc, pool)) {
        return {};
    }
    // Added strings take the indexes after the pool's; a count of 0 is taken as 1. With a count of
    // 10, the first added name gets index 10 and the next gets 11.
    const std::uint32_t strings = std::max<std::uint32_t>(pool.stringCount, 1);
    std::vector<std::uint32_t> newNames(pool.multinames.size(), 0);
    QByteArray added;
    std::uint32_t addedCount = 0;
    for (const ClassRename& rename : renames) {
        QSet<std::uint32_t> packageNamespaces;
        for (std::uint32_t i = 1; i < pool.namespaces.size(); ++i) {
            const auto& [kind, name] = pool.namespaces[i];
            if (kind == kPackageNamespace && stringAt(pool, name) == rename.package) {
                packageNamespaces.insert(i);
            }
        }
        // A block with no namespace of the package gets no string for this rename.
        if (packageNamespaces.isEmpty()) {
            continue;
        }
        // The index the name will have if it is appended; addedCount grows only for a used name,
        // so added indexes stay consecutive.
        const std::uint32_t newName = strings + addedCount;
        bool used = false;
        for (std::size_t i = 0; i < pool.multinames.size(); ++i) {
            if (const std::uint32_t index =
                    renamedIndex(pool, pool.multinames[i], rename, packageNamespaces, newName)) {
                newNames[i] = index;
                used = true;
            }
        }
        if (used) {
            appendU30(added, static_cast<std::uint32_t>(rename.renamed.size()));
            added.append(rename.renamed.data(), rename.renamed.size());
            ++addedCount;
        }
    }
    // Nothing to rename and a block that could not be read both answer empty, and the caller keeps
    // the tag as it was.
    if (addedCount == 0) {
        return {};
    }

    QByteArray out;
    out.reserve(abc.size() + added.size() + 16);
    // The block up to the string count, the new count, the old strings and the added ones, then
    // the namespaces and sets untouched.
    out.append(abc.first(pool.stringCountAt));
    appendU30(out, strings + addedCount);
    out.append(abc.sliced(pool.stringsAt, pool.stringsEnd - pool.stringsAt));
    out.append(added);
    out.append(abc.sliced(pool.stringsEnd, pool.multinamesAt - pool.stringsEnd));
    for (std::size_t i = 0; i < pool.multinames.size(); ++i) {
        const Multiname& m = pool.multinames[i];
        if (newNames[i] == 0) {
            out.append(abc.sliced(m.start, m.end - m.start));
        } else if (m.qualified) {
            out.append(static_cast<char>(m.kind));
            appendU30(out, m.ns);
            appendU30(out, newNames[i]);
        } else {
            out.append(static_cast<char>(m.kind));
            appendU30(out, newNames[i]);
            appendU30(out, m.set);
        }
    }
    // Everything after the multinames is copied as is; their count and order do not change, so
    // indexes into them still hold.
    out.append(abc.sliced(pool.multinamesEnd));
    return out;
}

bool renameClasses(QByteArray& movie, std::span<const ClassRename> renames, QByteArrayView preludeAbc) {
    // Renaming needs the 8-byte header and at least one byte after it.
    if (!looksLikeMovie(movie) || movie.size() < 9) {
        return false;
    }
    // Most movies rename nothing: they are read in place, and only a movie that changes is copied.
    QByteArray inflated;
    QByteArrayView body = QByteArrayView(movie).sliced(8);
    // An "FWS" movie is uncompressed and read in place; any other is inflated up to
    // kMaxInflatedSize, and a problem leaves it unchanged.
    if (!movie.startsWith("FWS")) {
        QString problem;
        inflated = movieBody(movie, kMaxInflatedSize, problem);
        if (!problem.isEmpty()) {
            return false;
        }
        body = inflated;
    }
    ByteReader r(body.data(), body.size());
    r.rect();
    r.u16(); // frame rate
    r.u16(); // frame count
    if (r.overrun()) {
        return false;
    }
    struct Renamed {
        qsizetype tagAt, tagEnd;
        int code;
        QByteArray data;
    };
    std::vector<Renamed> tags;
    qsizetype firstAbc = -1;
    // A damaged tag, and whatever follows the end tag, go to the engine as they were.
    while (!r.atEnd()) {
        const qsizetype tagAt = r.position();
        // The code is in the top ten bits and the length in the low six, where 0x3F means a 32-bit
        // length follows: 0x14BF is code 82 with a long length.
        const std::uint16_t header = r.u16();
        const int code = header >> 6;
        qsizetype length = header & 0x3F;
        if (length == 0x3F) {
            length = r.u32();
        }
        const qsizetype dataAt = r.position();
        // A tag running past the body, or the end tag, stops the scan; what is left is copied at
        // the end as it is.
        if (r.overrun() || length > r.left() || code == kEnd) {
            break;
        }
        r.skip(length);
        if (code != kDoAbcOld && code != kDoAbc) {
            continue;
        }
        if (firstAbc < 0) {
            // The prelude's tag goes where the first block tag was, ahead of all the movie's
            // blocks.
            firstAbc = tagAt;
        }
        // DoABC2 has its flags and a name before the block.
        qsizetype prefix = 0;
        if (code == kDoAbc) {
            // The flags take four bytes, then the name runs to its zero; with no zero inside the
            // tag the prefix is all of it, the block is empty and fails to read, and the tag is
            // kept.
            const qsizetype nameEnd = body.indexOf('\0', dataAt + 4);
            prefix = nameEnd < 0 || nameEnd >= dataAt + length ? length : nameEnd + 1 - dataAt;
        }
        const QByteArray abc = renamedAbc(body.sliced(dataAt + prefix, length - prefix), renames);
        if (!abc.isEmpty()) {
            // The rewritten tag keeps its flags and name; its old span in the body runs from tagAt
            // to r.position().
            tags.push_back({tagAt, r.position(), code, body.sliced(dataAt, prefix).toByteArray() + abc});
        }
    }
    if (tags.empty()) {
        return false;
    }
    QByteArray prelude;
    appendU32(prelude, kLazyInitialize);
    prelude.append("qorv", 5); // with its terminating zero
    prelude.append(preludeAbc.data(), preludeAbc.size());
    QByteArray out;
    out.reserve(body.size() + prelude.size() + 64);
    // Copies what lies before the first block tag and the prelude, then for each rewritten tag the
    // bytes since the last one and the tag in long form, then the rest.
    out.append(body.first(firstAbc));
    appendTag(out, kDoAbc, prelude);
    qsizetype copied = firstAbc;
    for (const Renamed& tag : tags) {
        out.append(body.sliced(copied, tag.tagAt - copied));
        appendTag(out, tag.code, tag.data);
        copied = tag.tagEnd;
    }
    out.append(body.sliced(copied));
    // movie[3] is the version byte; the result is an uncompressed file of the new body.
    movie = plainMovie(movie[3], out);
    return true;
}

} // namespace movie
