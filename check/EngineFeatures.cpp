// SPDX-License-Identifier: GPL-3.0-or-later
#include "check/EngineFeatures.h"

#include <QCoreApplication>

namespace enginefeatures {

namespace {

using movie::MovieFacts;

// True when any string the scan collected from the movie passes test, and false for a movie with
// no strings; every test below compares whole strings exactly except mp4Video, which looks only at
// the ending.
bool anyString(const MovieFacts& f, bool (*test)(const QString&)) {
    return std::any_of(f.strings.begin(), f.strings.end(), test);
}

// Matches on the ending alone and ignores case, so "Intro.MP4" counts, while a string with ".mp4"
// anywhere but at its end does not.
bool mp4Video(const MovieFacts& f) {
    return anyString(f, [](const QString& s) {
        return s.endsWith(QLatin1String(".mp4"), Qt::CaseInsensitive) ||
               s.endsWith(QLatin1String(".f4v"), Qt::CaseInsensitive) ||
               s.endsWith(QLatin1String(".m4v"), Qt::CaseInsensitive) ||
               s.endsWith(QLatin1String(".mov"), Qt::CaseInsensitive);
    });
}

bool localConnection(const MovieFacts& f) {
    return anyString(f, [](const QString& s) { return s == QLatin1String("LocalConnection"); });
}

// Applies only to movies that are not ActionScript 3, while printJobAs3 applies only to those that
// are and looks for the package name instead; at most one of the two rows fires for a movie.
bool printJobAs2(const MovieFacts& f) {
    return !f.actionScript3 && anyString(f, [](const QString& s) { return s == QLatin1String("PrintJob"); });
}

bool printJobAs3(const MovieFacts& f) {
    return f.actionScript3 &&
           anyString(f, [](const QString& s) { return s == QLatin1String("flash.printing"); });
}

// Looks at the movie's URL actions rather than its strings: any single action of the Print kind is
// enough.
bool printActions(const MovieFacts& f) {
    return std::any_of(f.urls.begin(), f.urls.end(),
                       [](const movie::UrlAction& u) { return u.kind == movie::UrlAction::Kind::Print; });
}

// Tests the set of video codec ids the scan found for the one id this row reports as Screen video
// 2.
bool screenVideo2(const MovieFacts& f) {
    return f.videoCodecs.contains(6);
}

// Tests the set of sound format ids the scan found for the one id this row reports as Speex.
bool speex(const MovieFacts& f) {
    return f.soundFormats.contains(11);
}

bool deviceFonts(const MovieFacts& f) {
    return !f.deviceFonts.isEmpty();
}

bool camera(const MovieFacts& f) {
    return anyString(f, [](const QString& s) { return s == QLatin1String("Camera"); });
}

// table() returns the rows in this order, with the four problem rows before the five notes;
// QT_TRANSLATE_NOOP only marks each text for extraction, and text() translates it when it is
// shown.
const Feature kTable[] = {
    {"mp4-netstream", true, mp4Video,
     QT_TRANSLATE_NOOP("BookCheck", "plays MP4/F4V video through NetStream, which the engine does not play")},
    {"screen-video-2", true, screenVideo2,
     QT_TRANSLATE_NOOP("BookCheck", "holds Screen video 2, which the engine does not decode")},
    {"as3-printjob", true, printJobAs3,
     QT_TRANSLATE_NOOP("BookCheck", "prints with ActionScript 3's PrintJob, which the engine does not have")},
    {"camera", true, camera,
     QT_TRANSLATE_NOOP("BookCheck", "uses a camera, which the engine does not offer")},
    {"local-connection", false, localConnection,
     QT_TRANSLATE_NOOP("BookCheck", "uses LocalConnection, which joins movies of one window only: pop-ups "
                                    "do not hear each other")},
    {"avm1-printjob", false, printJobAs2,
     QT_TRANSLATE_NOOP("BookCheck", "prints with PrintJob, which the engine lacks: this viewer prints the "
                                    "page as shown")},
    {"print-actions", false, printActions,
     QT_TRANSLATE_NOOP("BookCheck",
                       "has print buttons: this viewer prints what the page shows, as a picture")},
    {"speex", false, speex,
     QT_TRANSLATE_NOOP("BookCheck", "holds Speex sound, which the engine may leave silent")},
    {"device-fonts", false, deviceFonts,
     QT_TRANSLATE_NOOP("BookCheck", "leaves text to the system's fonts, drawn here with NanumGothic")},
};

} // namespace

// The span views the static array, so it stays valid for as long as the program runs.
std::span<const Feature> table() {
    return kTable;
}

// Uses the same "BookCheck" context the table marks its texts with, so the lookup finds them; a
// text with no translation comes back as written.
QString text(const Feature& feature) {
    return QCoreApplication::translate("BookCheck", feature.text);
}

} // namespace enginefeatures
