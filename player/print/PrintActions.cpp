// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/print/PrintActions.h"

#include "player/movie/SwfFile.h"

#include <array>
#include <cstring>

namespace printactions {

namespace {

constexpr QLatin1StringView kCommandPrefix("FSCommand:");
constexpr qsizetype kHeaderSize = 8;

struct Form {
    QLatin1StringView url;
    Area area;
    bool asBitmap;
};

constexpr std::array<Form, 6> kForms{{
    {QLatin1StringView("print:#bmovie"), Area::Movie, false},
    {QLatin1StringView("print:#bframe"), Area::Frame, false},
    {QLatin1StringView("print:#bmax"), Area::Max, false},
    {QLatin1StringView("printasbitmap:#bmovie"), Area::Movie, true},
    {QLatin1StringView("printasbitmap:#bframe"), Area::Frame, true},
    {QLatin1StringView("printasbitmap:#bmax"), Area::Max, true},
}};

// The fscommand that stands for a form: its prefix, then one control character naming the form, repeated
// to the form's length. No book names a command of control characters.
char codeOf(const Form& form) {
    return static_cast<char>(1 + static_cast<int>(form.area) + (form.asBitmap ? 3 : 0));
}

quint32 readU16(const char* at) {
    return static_cast<quint8>(at[0]) | (static_cast<quint32>(static_cast<quint8>(at[1])) << 8);
}

// Whether a print address starts at `at`: the whole of a null-terminated string. In the actions a string
// follows a type byte, the end of the string before it, or the high byte of a small count or length: a
// control character; a text that only ends like an address ("reprint:#bmovie") is none.
const Form* formAt(const QByteArray& body, qsizetype at) {
    if (at == 0 || static_cast<quint8>(body[at - 1]) >= 0x20) {
        return nullptr;
    }
    for (const Form& form : kForms) {
        const qsizetype end = at + form.url.size();
        if (end < body.size() && body[end] == '\0' &&
            qstrnicmp(body.constData() + at, form.url.data(), static_cast<size_t>(form.url.size())) == 0) {
            return &form;
        }
    }
    return nullptr;
}

// A GetURL action with a constant level ("_level0") loads a movie into that level before it looks for an
// fscommand; its target is renamed "_Level0", which the engine takes for a window name, not a level.
void renameLevelTarget(QByteArray& body, qsizetype urlAt, qsizetype urlSize) {
    constexpr char kGetUrl = '\x83';
    const QByteArrayView level("_level");
    const qsizetype targetAt = urlAt + urlSize + 1;
    if (urlAt < 3 || body[urlAt - 3] != kGetUrl) {
        return;
    }
    const qsizetype targetEnd = body.indexOf('\0', targetAt);
    if (targetEnd < 0 ||
        readU16(body.constData() + urlAt - 2) != static_cast<quint32>(targetEnd + 1 - urlAt) ||
        !QByteArrayView(body).sliced(targetAt, targetEnd - targetAt).startsWith(level)) {
        return;
    }
    body[targetAt + 1] = 'L';
}

} // namespace

bool rewrite(QByteArray& movie) {
    if (movie.size() < kHeaderSize + 1) {
        return false;
    }
    if (!movie::looksLikeMovie(movie)) {
        return false;
    }
    // A compressed movie damaged or too large to read whole is left to the engine as it is.
    QString problem;
    QByteArray body = movie.startsWith("FWS") ? movie.sliced(kHeaderSize)
                                              : movie::movieBody(movie, movie::kMaxInflatedSize, problem);
    if (!problem.isEmpty()) {
        return false;
    }
    bool found = false;
    const char* data = body.constData();
    for (qsizetype at = 0; at + 11 < body.size(); ++at) {
        if ((data[at] | 0x20) != 'p') {
            continue;
        }
        const Form* form = formAt(body, at);
        if (!form) {
            continue;
        }
        if (!found) {
            body.detach();
            found = true;
        }
        renameLevelTarget(body, at, form->url.size());
        std::memcpy(body.data() + at, kCommandPrefix.data(), static_cast<size_t>(kCommandPrefix.size()));
        std::memset(body.data() + at + kCommandPrefix.size(), codeOf(*form),
                    static_cast<size_t>(form->url.size() - kCommandPrefix.size()));
        data = body.constData();
        at += form->url.size();
    }
    if (!found) {
        return false;
    }
    movie = movie::plainMovie(movie[3], body);
    return true;
}

std::optional<Print> fromCommand(const QString& command) {
    if (command.isEmpty()) {
        return std::nullopt;
    }
    const QChar code = command.front();
    for (const Form& form : kForms) {
        if (code == QLatin1Char(codeOf(form)) && command.size() == form.url.size() - kCommandPrefix.size() &&
            command.count(code) == command.size()) {
            return Print{form.area, form.asBitmap};
        }
    }
    return std::nullopt;
}

QString targetOf(const QString& argument) {
    if (argument.startsWith(QLatin1String("_Level"))) {
        return QLatin1String("_level") + argument.mid(6);
    }
    return argument;
}

} // namespace printactions
