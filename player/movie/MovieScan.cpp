// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/movie/MovieScan.h"

#include "player/movie/Avm1Actions.h"
#include "player/movie/ByteReader.h"

#include <QCoreApplication>
#include <QHash>

namespace movie {

namespace {

// SWF tag codes that tag() acts on; every other code is stepped over.
enum Tag : int {
    kEnd = 0,
    kDoAction = 12,
    kDefineFont = 10,
    kDefineButton = 7,
    kDefineSound = 14,
    kSoundStreamHead = 18,
    kDefineFontInfo = 13,
    kPlaceObject2 = 26,
    kDefineButton2 = 34,
    kDefineEditText = 37,
    kDefineSprite = 39,
    kSoundStreamHead2 = 45,
    kDefineFont2 = 48,
    kDoInitAction = 59,
    kDefineVideoStream = 60,
    kDefineFontInfo2 = 62,
    kFileAttributes = 69,
    kPlaceObject3 = 70,
    kDoAbcOld = 72,
    kDefineFont3 = 75,
    kDoAbc = 82,
};

// One Walk is shared by the top-level walk and every nested sprite. A font's name, its glyphs and
// the text fields that use it come in separate tags, so they are gathered here and matched after
// the walk.
struct Walk {
    FactCollector collector;
    QHash<int, QString> fontNames;  // font id -> name
    QHash<int, bool> fontHasGlyphs; // font id -> glyphs
    QList<int> deviceTextFonts;     // fonts of text fields that leave drawing to the system
    QString problem;

    void addOnce(QList<int>& list, int value) {
        if (!list.contains(value)) {
            list << value;
        }
    }
};

// base is the start of the tag body and size is its length. The u16 at offsetAt counts from its
// own position to the first condition record. Each record begins with the offset to the next (0
// for the last) and a conditions u16, followed by its actions.
void buttonActions(ByteReader& r, const char* base, qsizetype size, Walk& w) {
    // DefineButton2: the id, a flag byte, then the offset of the first condition record.
    r.u16();
    r.u8();
    const qsizetype offsetAt = r.position();
    std::uint16_t next = r.u16();
    qsizetype at = offsetAt;
    while (next != 0 && !w.collector.tooManyActions()) {
        // For example, an offset at position 3 holding 10 puts the record at 13. If that record's
        // next is 20, its 16 bytes of actions start at 17 and the next record is at 33.
        at += next;
        if (at + 4 > size) {
            return;
        }
        ByteReader record(base + at, size - at);
        next = record.u16();
        record.u16(); // conditions
        const qsizetype length = next != 0 ? std::min<qsizetype>(next - 4, record.left()) : record.left();
        // A next below 4 would give a negative length.
        if (length < 0) {
            return;
        }
        scanActions(record.here(), length, w.collector);
    }
}

// The character id comes first, then up to 4096 character records. After the zero byte that ends
// them, the rest of the tag is the button's actions.
void oldButtonActions(ByteReader& r, Walk& w) {
    r.u16();
    // Character records until a zero byte: flags, id, depth, matrix.
    for (int i = 0; i < 4096 && !r.atEnd(); ++i) {
        if (r.u8() == 0) {
            break;
        }
        r.u16();
        r.u16();
        r.skipMatrix();
    }
    scanActions(r.here(), r.left(), w.collector);
}

void clipActions(ByteReader& r, int version, bool placeObject3, Walk& w) {
    // The fields named by the flag bits come in a fixed order and must be skipped in that order to
    // reach the clip actions. Bit 0x80 marks that clip actions are present.
    const std::uint8_t flags = r.u8();
    std::uint8_t flags2 = 0;
    if (placeObject3) {
        flags2 = r.u8();
    }
    if ((flags & 0x80) == 0) {
        return; // no clip actions
    }
    r.u16(); // depth
    if (placeObject3 && (flags2 & 0x08) != 0) {
        r.string(); // class name
    }
    if ((flags & 0x02) != 0) {
        r.u16();
    }
    if ((flags & 0x04) != 0) {
        r.skipMatrix();
    }
    if ((flags & 0x08) != 0) {
        r.skipColorTransform(true);
    }
    if ((flags & 0x10) != 0) {
        r.u16();
    }
    if ((flags & 0x20) != 0) {
        r.string();
    }
    if ((flags & 0x40) != 0) {
        r.u16();
    }
    if (placeObject3) {
        return; // filters and blend modes come first there; clip events of version 8 movies are rare
    }
    // A reserved u16 and the all-events mask come first. Event masks are 4 bytes from version 6 on
    // and 2 bytes before.
    r.u16();
    const bool wide = version >= 6;
    wide ? r.u32() : r.u16();
    for (int i = 0; i < 4096 && !r.atEnd() && !r.overrun(); ++i) {
        const std::uint32_t events = wide ? r.u32() : r.u16();
        if (events == 0) {
            break;
        }
        std::uint32_t length = r.u32();
        // In version 6 and later, a key-press event has a key-code byte before its actions, and
        // that byte counts in the record length.
        if (wide && (events & 0x00020000u) != 0 && length > 0) { // key press: a key code first
            r.u8();
            --length;
        }
        // The length is cut to the bytes left, so a damaged record ends at the tag's end.
        const qsizetype size = std::min<qsizetype>(length, r.left());
        scanActions(r.here(), size, w.collector);
        r.skip(size);
    }
}

void fontInfo(ByteReader& r, Walk& w) {
    // The font id, a one-byte name length, then the name in Latin-1.
    const int id = r.u16();
    const int length = r.u8();
    w.fontNames.insert(id, QString::fromLatin1(r.bytes(length)));
}

void font2(ByteReader& r, Walk& w) {
    // The flags and language bytes come before the name length. A trailing zero is dropped from
    // the name. The glyph count that follows the name decides whether the font has glyphs.
    const int id = r.u16();
    r.u8();
    r.u8();
    const int length = r.u8();
    QByteArray name = r.bytes(length);
    if (name.endsWith('\0')) {
        name.chop(1);
    }
    w.fontNames.insert(id, QString::fromUtf8(name));
    w.fontHasGlyphs.insert(id, r.u16() > 0);
}

void editText(ByteReader& r, Walk& w) {
    // After the id and the bounds come two flag bytes. The font id follows them only when flag
    // 0x01 of the first byte is set.
    r.u16();
    r.rect();
    const std::uint8_t flags = r.u8();
    const std::uint8_t flags2 = r.u8();
    if ((flags & 0x01) != 0 && (flags2 & 0x01) == 0) { // a font, drawn without its outlines
        w.addOnce(w.deviceTextFonts, r.u16());
    }
}

void walkTags(const char* data, qsizetype size, int version, int depth, Walk& w);

void tag(int code, ByteReader& r, int version, int depth, Walk& w) {
    // r spans only this tag's body, so a short or damaged tag reads zeros and never reaches into
    // the next tag.
    MovieFacts& f = w.collector.facts();
    switch (code) {
    case kDoAction:
        scanActions(r.here(), r.left(), w.collector);
        break;
    case kDoInitAction:
        r.u16();
        scanActions(r.here(), r.left(), w.collector);
        break;
    case kDefineButton:
        oldButtonActions(r, w);
        break;
    case kDefineButton2:
        // here() - position() gives the start of the body, which buttonActions needs because
        // button offsets count from there.
        buttonActions(r, r.here() - r.position(), r.size(), w);
        break;
    case kPlaceObject2:
    case kPlaceObject3:
        clipActions(r, version, code == kPlaceObject3, w);
        break;
    case kDefineSprite:
        r.u16();
        r.u16();
        // Sprites nested deeper than kMaxSpriteDepth are not walked.
        if (depth < kMaxSpriteDepth) {
            walkTags(r.here(), r.left(), version, depth + 1, w);
        }
        break;
    case kFileAttributes:
        // Once a FileAttributes tag has set bit 0x08, the flag stays set.
        f.actionScript3 = f.actionScript3 || (r.u8() & 0x08) != 0;
        break;
    case kDoAbcOld:
        f.actionScript3 = true;
        scanAbc(r.here(), r.left(), w.collector);
        break;
    case kDoAbc:
        f.actionScript3 = true;
        // A flags word and a zero-terminated name come before the ABC block.
        r.u32();
        r.string();
        scanAbc(r.here(), r.left(), w.collector);
        break;
    case kDefineVideoStream:
        // Nine bytes of the stream's other fields come before the codec byte.
        r.skip(9);
        w.addOnce(f.videoCodecs, r.u8());
        break;
    case kDefineSound:
        r.u16();
        w.addOnce(f.soundFormats, r.u8() >> 4);
        break;
    case kSoundStreamHead:
    case kSoundStreamHead2:
        // The format is recorded only when at least 5 bytes remain after the first and one of
        // here()[2] and here()[3] is nonzero. It is taken from the top four bits of the next byte.
        r.u8();
        if (r.left() >= 5 && ((r.here()[2] != 0) || (r.here()[3] != 0))) { // a stream with samples
            w.addOnce(f.soundFormats, r.u8() >> 4);
        }
        break;
    case kDefineFont:
        // A DefineFont with no bytes after its id counts as a font without glyphs.
        w.fontHasGlyphs.insert(r.u16(), r.left() > 0);
        break;
    case kDefineFontInfo:
    case kDefineFontInfo2:
        fontInfo(r, w);
        break;
    case kDefineFont2:
    case kDefineFont3:
        font2(r, w);
        break;
    case kDefineEditText:
        editText(r, w);
        break;
    default:
        break;
    }
}

void walkTags(const char* data, qsizetype size, int version, int depth, Walk& w) {
    // The tag count is shared across every depth, so kMaxTags bounds the whole movie, sprites
    // included.
    ByteReader r(data, size);
    MovieFacts& f = w.collector.facts();
    while (!r.atEnd()) {
        if (++f.tagCount > kMaxTags) {
            w.problem = QCoreApplication::translate("MovieReader", "more than %1 tags: read as far as that")
                            .arg(kMaxTags);
            return;
        }
        const std::uint16_t header = r.u16();
        const int code = header >> 6;
        qsizetype length = header & 0x3F;
        if (length == 0x3F) {
            length = r.u32();
        }
        // A tag that runs past the end is reported as damage only at the top level. Inside a
        // sprite it just ends that sprite's walk.
        if (r.overrun() || length > r.left()) {
            if (depth == 0) {
                w.problem = QCoreApplication::translate("MovieReader",
                                                        "damaged: a tag runs past the end of the movie");
            }
            return;
        }
        if (code == kEnd) {
            return;
        }
        ByteReader body(r.here(), length);
        tag(code, body, version, depth, w);
        r.skip(length);
        // The action limit is checked after each tag, and the problem is set at the depth where it
        // is passed.
        if (w.collector.tooManyActions()) {
            w.problem =
                QCoreApplication::translate("MovieReader", "more than %1 actions: read as far as that")
                    .arg(kMaxActions);
            return;
        }
    }
}

} // namespace

MovieFacts scanMovie(const QByteArray& file, qint64 maxInflated) {
    MovieFacts facts;
    facts.fileSize = file.size();
    facts.swf = readSwf(file, maxInflated);
    // With no tags to walk, the facts hold only the file size and what readSwf gave.
    if (facts.swf.tags.isEmpty()) {
        return facts;
    }
    // The collector writes straight into facts, which outlives w.
    Walk w{FactCollector(facts), {}, {}, {}, {}};
    walkTags(facts.swf.tags.constData(), facts.swf.tags.size(), facts.swf.version, 0, w);
    for (auto it = w.fontHasGlyphs.constBegin(); it != w.fontHasGlyphs.constEnd(); ++it) {
        // A named font is a device font when it has no glyphs or when a text field draws it
        // without outlines. Names are listed once each and sorted.
        if (!it.value() || w.deviceTextFonts.contains(it.key())) {
            const QString name = w.fontNames.value(it.key());
            if (!name.isEmpty() && !facts.deviceFonts.contains(name)) {
                facts.deviceFonts << name;
            }
        }
    }
    facts.deviceFonts.sort();
    // A problem already reported with the SWF comes before one found during the walk.
    if (facts.swf.problem.isEmpty()) {
        facts.swf.problem = w.problem;
    }
    facts.swf.tags.clear(); // the facts outlive the body
    return facts;
}

QString videoCodecName(int codec) {
    // Unknown numbers are named by number, for example "codec 9".
    switch (codec) {
    case 2:
        return QStringLiteral("Sorenson H.263");
    case 3:
        return QStringLiteral("Screen video");
    case 4:
        return QStringLiteral("On2 VP6");
    case 5:
        return QStringLiteral("On2 VP6 with alpha");
    case 6:
        return QStringLiteral("Screen video 2");
    case 7:
        return QStringLiteral("H.264");
    default:
        break;
    }
    return QStringLiteral("codec %1").arg(codec);
}

QString soundFormatName(int format) {
    // Several format numbers share a name: 0 and 3 are both PCM, and 4 to 6 are all Nellymoser.
    switch (format) {
    case 0:
    case 3:
        return QStringLiteral("PCM");
    case 1:
        return QStringLiteral("ADPCM");
    case 2:
        return QStringLiteral("MP3");
    case 4:
    case 5:
    case 6:
        return QStringLiteral("Nellymoser");
    case 10:
        return QStringLiteral("AAC");
    case 11:
        return QStringLiteral("Speex");
    default:
        break;
    }
    return QStringLiteral("sound format %1").arg(format);
}

} // namespace movie
