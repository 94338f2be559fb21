// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/movie/Avm1Actions.h"

#include "player/movie/ByteReader.h"

#include <optional>

namespace movie {

// Adds a non-empty string once, in the order first seen: strings_ answers whether it was seen and
// facts_.strings keeps the order. Nothing more is added once the list holds kMaxStrings.
void FactCollector::string(const QString& text) {
    if (facts_.strings.size() < kMaxStrings && !text.isEmpty() && !strings_.contains(text)) {
        strings_.insert(text);
        facts_.strings << text;
    }
}

void FactCollector::fscommand(const QString& command, const QString& args, bool argsKnown) {
    // The key marks an fscommand with unknown arguments with "\x01" in place of its arguments, so
    // it stays apart from the same command with empty ones. The "f" and "u" prefixes keep
    // fscommand keys and address keys apart in the one seen_ set.
    const QString key =
        QStringLiteral("f\n") + command + QLatin1Char('\n') + (argsKnown ? args : QStringLiteral("\x01"));
    if (facts_.fscommands.size() < kMaxStrings && !seen_.contains(key)) {
        seen_.insert(key);
        facts_.fscommands.append({command, argsKnown ? args : QString(), argsKnown});
    }
}

void FactCollector::url(UrlAction::Kind kind, const QString& url, const QString& target) {
    // The same address with another kind or another target is a separate fact, because the kind
    // number and the target are both part of the key.
    const QString key = QStringLiteral("u%1\n").arg(int(kind)) + url + QLatin1Char('\n') + target;
    if (facts_.urls.size() < kMaxStrings && !seen_.contains(key)) {
        seen_.insert(key);
        facts_.urls.append({kind, url, target});
    }
}

bool FactCollector::action() {
    // The count still rises past the limit, so tooManyActions(), which reads the same count, stays
    // true once the limit has been passed.
    return ++facts_.actionCount <= kMaxActions;
}

namespace {

bool startsWith(const QString& text, const char* prefix) {
    return text.startsWith(QLatin1String(prefix), Qt::CaseInsensitive);
}

// A GetURL of url into target: an fscommand, a print, a load or a link, as the player takes it.
void getUrl(FactCollector& c, const QString& url, const std::optional<QString>& target, quint8 flags) {
    // mid(10) drops the 10 characters of "fscommand:". The target becomes the arguments, and they
    // count as known only when a target was found.
    if (startsWith(url, "fscommand:")) {
        c.fscommand(url.mid(10), target.value_or(QString()), target.has_value());
        return;
    }
    const QString t = target.value_or(QString());
    // Cases are tried in this order: a print prefix wins over the flag bits, and a target under
    // "_level" makes even a plain GetURL (flags 0) a load.
    if (startsWith(url, "print:") || startsWith(url, "printasbitmap:")) {
        c.url(UrlAction::Kind::Print, url, t);
    } else if ((flags & 0x80) != 0) {
        c.url(UrlAction::Kind::LoadVariables, url, t);
    } else if ((flags & 0x40) != 0 || startsWith(t, "_level")) {
        c.url(UrlAction::Kind::LoadMovie, url, t);
    } else {
        c.url(UrlAction::Kind::Link, url, t);
    }
}

} // namespace

void scanActions(const char* data, qsizetype size, FactCollector& c) {
    // Each action is a code byte, and codes of 0x80 and up carry a u16 length and a payload. Code
    // 0 or the end of the bytes ends the block.
    ByteReader r(data, size);
    QStringList pool;
    // The constant strings pushed since the last GetURL2, and whether the action just before was a push
    // (then the top of the pushes is what GetURL2 takes as its target).
    QList<std::optional<QString>> pushed;
    bool lastWasPush = false;
    while (!r.atEnd()) {
        // The limit is checked before each action, so a long block stops as soon as the movie's
        // total passes kMaxActions.
        if (!c.action()) {
            return;
        }
        const std::uint8_t code = r.u8();
        if (code == 0) {
            break;
        }
        const std::uint16_t length = code >= 0x80 ? r.u16() : 0;
        // p sees only this action's payload, cut to the bytes left. A length past the end overruns
        // r, which then stands at its end and ends the loop.
        ByteReader p(r.here(), std::min<qsizetype>(length, r.left()));
        r.skip(length);
        const bool wasPush = lastWasPush;
        lastWasPush = false;
        switch (code) {
        case 0x88: { // ConstantPool
            // A new ConstantPool replaces the old one. Push indexes into the current pool, and an
            // index past its end gives an empty string.
            pool.clear();
            const std::uint16_t count = p.u16();
            for (int i = 0; i < count && !p.atEnd(); ++i) {
                pool << p.string();
                c.string(pool.last());
            }
            break;
        }
        case 0x96: { // Push
            while (!p.atEnd() && !p.overrun()) {
                // Each pushed value is a type byte and a payload whose size depends on the type.
                // Every entry is kept, with no value when it is not a string, so that positions
                // count from the top.
                const std::uint8_t type = p.u8();
                std::optional<QString> value;
                switch (type) {
                case 0:
                    value = p.string();
                    c.string(*value);
                    break;
                case 1:
                case 7:
                    p.skip(4);
                    break;
                case 4:
                case 5:
                    p.skip(1);
                    break;
                case 6:
                    p.skip(8);
                    break;
                case 8:
                    value = pool.value(p.u8());
                    break;
                case 9:
                    value = pool.value(p.u16());
                    break;
                default: // null, undefined
                    break;
                }
                // At most 64 entries are kept between two GetURL2 actions.
                if (pushed.size() < 64) {
                    pushed << value;
                }
            }
            lastWasPush = true;
            break;
        }
        case 0x83: { // GetURL
            // The URL and the target are two zero-terminated strings, and flags 0 means only the
            // prefixes and the target decide the kind.
            const QString url = p.string();
            const QString target = p.string();
            c.string(url);
            getUrl(c, url, target, 0);
            break;
        }
        case 0x9A: { // GetURL2
            const quint8 flags = p.u8();
            std::optional<QString> target;
            std::optional<QString> url;
            // The top push is the target and the one below it is the address. For example, after
            // Push "page.html", "_blank", the action becomes a link to page.html in _blank.
            if (wasPush && !pushed.isEmpty()) {
                target = pushed.takeLast();
                if (!pushed.isEmpty()) {
                    url = pushed.last();
                }
            }
            if (!url || !target) {
                // The target (or both) computed: the command is the fscommand prefix pushed before it.
                for (const std::optional<QString>& v : pushed) {
                    if (v && startsWith(*v, "fscommand:")) {
                        url = v;
                        target.reset();
                        break;
                    }
                }
            }
            if (!url && !pushed.isEmpty()) {
                url = pushed.first(); // loadMovie(address, clip): the address first, the clip computed
                target.reset();
            }
            if (url) {
                getUrl(c, *url, target, flags);
            }
            // Pushes never carry over to the next GetURL2.
            pushed.clear();
            break;
        }
        default:
            break;
        }
    }
}

void scanAbc(const char* data, qsizetype size, FactCollector& c) {
    ByteReader r(data, size);
    // The constant pool follows: int, uint and double counts, then strings. Each count is one more
    // than the entries written, since entry 0 is implied; a count of 3 means 2 entries.
    r.skip(4); // minor and major version
    const auto skipPool = [&r](qsizetype itemBytes, bool variable) {
        const std::uint32_t count = r.u30();
        for (std::uint32_t i = 1; i < count && !r.overrun(); ++i) {
            if (variable) {
                r.u30();
            } else {
                r.skip(itemBytes);
            }
        }
    };
    skipPool(0, true);  // int
    skipPool(0, true);  // uint
    skipPool(8, false); // double
    // Only the string pool is collected. Each string is a u30 length and UTF-8 bytes, and each one
    // counts as an action toward kMaxActions.
    const std::uint32_t strings = r.u30();
    for (std::uint32_t i = 1; i < strings && !r.overrun(); ++i) {
        if (!c.action()) {
            return;
        }
        const std::uint32_t length = r.u30();
        // A length past the bytes left ends the scan, keeping what was already collected.
        if (length > static_cast<std::uint32_t>(r.left())) {
            return;
        }
        c.string(QString::fromUtf8(r.here(), static_cast<qsizetype>(length)));
        r.skip(static_cast<qsizetype>(length));
    }
}

} // namespace movie
