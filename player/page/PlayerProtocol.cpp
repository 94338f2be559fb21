// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/page/PlayerProtocol.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace {

bool startsAbsolute(const QString& name) {
    // The ^ anchors the pattern, so contains() matches only at the start: "_level3" and
    // "_level12.x" are absolute, while "_levelx" and "a._level0" are not.
    static const QRegularExpression level(QStringLiteral("^_level\\d+(\\.|$)"));
    return name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1String("_global.")) ||
           name.contains(level);
}

// Decodes the five XML entities and numeric references; anything else that looks like an entity is text.
QString decodeEntities(const QString& text) {
    // Text without '&' cannot hold an entity and is returned unchanged.
    if (!text.contains(QLatin1Char('&'))) {
        return text;
    }
    // Numeric references are limited to 7 decimal or 6 hex digits, so the number always fits a
    // uint before the range check.
    static const QRegularExpression entity(
        QStringLiteral("&(amp|lt|gt|quot|apos|#[0-9]{1,7}|#x[0-9a-fA-F]{1,6});"));
    QString out;
    qsizetype last = 0;
    auto it = entity.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        const QString e = m.captured(1);
        if (e == QLatin1String("amp")) {
            out += QLatin1Char('&');
        } else if (e == QLatin1String("lt")) {
            out += QLatin1Char('<');
        } else if (e == QLatin1String("gt")) {
            out += QLatin1Char('>');
        } else if (e == QLatin1String("quot")) {
            out += QLatin1Char('"');
        } else if (e == QLatin1String("apos")) {
            out += QLatin1Char('\'');
        } else {
            bool ok = false;
            const uint code =
                e.startsWith(QLatin1String("#x")) ? e.mid(2).toUInt(&ok, 16) : e.mid(1).toUInt(&ok, 10);
            // Only Unicode scalar values become characters. Zero, surrogates and anything past
            // 0x10FFFF stay as the literal reference: "&#xD800;" comes out unchanged.
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
                out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
            } else {
                out += m.captured(0);
            }
        }
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

} // namespace

namespace playerprotocol {

QString absoluteVariableName(const QString& name) {
    // "_root.a.b" becomes "_level0.a.b" because mid(5) keeps the dot. A relative "score" becomes
    // "_level0.score", and "_rootx" is treated as relative: "_level0._rootx".
    if (name == QLatin1String("_root")) {
        return QStringLiteral("_level0");
    }
    if (name.startsWith(QLatin1String("_root."))) {
        return QStringLiteral("_level0") + name.mid(5);
    }
    if (startsAbsolute(name)) {
        return name;
    }
    return QStringLiteral("_level0.") + name;
}

bool isRootVariable(const QString& absoluteName) {
    if (!absoluteName.startsWith(QLatin1String("_level0."))) {
        return false;
    }
    // Eight is the length of "_level0.". "_level0.score" is a root variable; "_level0.clip.score",
    // "_level0.a:b", "_level0.a/b" and "_level0." are not.
    const QString rest = absoluteName.mid(8);
    return !rest.isEmpty() && !rest.contains(QLatin1Char('.')) && !rest.contains(QLatin1Char(':')) &&
           !rest.contains(QLatin1Char('/'));
}

QString ruffleScaleMode(const QString& mode) {
    static const QString modes[] = {QStringLiteral("showAll"), QStringLiteral("noScale"),
                                    QStringLiteral("exactFit"), QStringLiteral("noBorder")};
    for (const QString& m : modes) {
        // Case and surrounding spaces are ignored, and the canonical spelling is returned.
        // Anything unknown, including an empty mode, gives showAll.
        if (mode.trimmed().compare(m, Qt::CaseInsensitive) == 0) {
            return m;
        }
    }
    return modes[0];
}

InvokeRequest parseInvokeRequest(const QString& request) {
    InvokeRequest result;
    static const QRegularExpression nameAttribute(
        QStringLiteral("<invoke\\s[^>]*?name\\s*=\\s*(\"([^\"]*)\"|'([^']*)')"));
    const auto m = nameAttribute.match(request);
    if (m.hasMatch()) {
        // Group 2 is null when the single-quoted branch matched, so the name comes from group 3 in
        // that case.
        result.name = decodeEntities(m.captured(2).isNull() ? m.captured(3) : m.captured(2));
    }
    const QLatin1String open("<string>");
    const QLatin1String close("</string>");
    // The search starts at <arguments> when one is present, else at the start. Only <string>
    // elements are collected; arguments of other types are skipped.
    qsizetype from = request.indexOf(QLatin1String("<arguments>"));
    from = from < 0 ? 0 : from;
    for (;;) {
        const qsizetype start = request.indexOf(open, from);
        if (start < 0) {
            break;
        }
        const qsizetype textStart = start + open.size();
        const qsizetype end = request.indexOf(close, textStart);
        if (end < 0) {
            // An unterminated argument still reaches the movie: it runs to the end of the arguments.
            qsizetype stop = request.lastIndexOf(QLatin1String("</arguments>"));
            // If no </arguments> follows the text, the argument runs to the end of the request.
            stop = stop < textStart ? request.size() : stop;
            result.arguments << decodeEntities(request.mid(textStart, stop - textStart));
            break;
        }
        result.arguments << decodeEntities(request.mid(textStart, end - textStart));
        from = end + close.size();
    }
    return result;
}

QString forLog(const QString& text) {
    constexpr qsizetype kMax = 300;
    // The text is cut to 300 characters, and control characters and line or paragraph separators
    // become spaces, so one message stays one log line. The ellipsis marks a cut.
    QString line = text.left(kMax);
    for (QChar& c : line) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            c = QLatin1Char(' ');
        }
    }
    return text.size() > kMax ? line + QStringLiteral("…") : line;
}

QByteArray typeForMovie(const QByteArray& contentType) {
    const qsizetype semicolon = contentType.indexOf(';');
    // The type is compared without parameters, case or spaces.
    const QByteArray type = (semicolon < 0 ? contentType : contentType.left(semicolon)).trimmed().toLower();
    const bool text = type.isEmpty() || type.startsWith("text/") ||
                      type == "application/x-www-form-urlencoded" || type == "application/octet-stream" ||
                      type == "application/xml";
    if (!text) {
        return contentType;
    }
    // The given charset is replaced. "Text/HTML; charset=utf-8" becomes "text/html;
    // charset=windows-949", an empty type becomes "text/plain; charset=windows-949", and
    // "image/png" is returned as it came.
    return (type.isEmpty() ? QByteArrayLiteral("text/plain") : type) + "; charset=windows-949";
}

QString randomToken() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString token;
    for (const quint32 word : words) {
        // Each of the four random words becomes 8 zero-padded lowercase hex digits, making 32
        // digits in all.
        token += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
    }
    return token;
}

} // namespace playerprotocol
