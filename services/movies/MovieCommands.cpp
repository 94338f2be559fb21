// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/movies/MovieCommands.h"

#include "book/BookOpening.h"
#include "content/ContentCalls.h"
#include "core/CodePage.h"
#include "core/CommandText.h"
#include "core/IntegerText.h"
#include "core/LogCategories.h"
#include "core/NativePath.h"

#include <QFileInfo>
#include <cmath>
#include <limits>

namespace {

// Appended after an application, skin or book base so that a movie is looked for in that base's
// page-material folder; the separators are backslashes, as in the other content-form paths built
// here.
const QString kContents = QStringLiteral("_Page_img\\contents\\");

// Index just past the last separator of either kind; with none, both lookups give -1, so the name
// starts at 0. For "a\b/c.swf" the result is 4.
qsizetype nameStart(const QString& path) {
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
}

// The folder of a path without its last separator ("" when there is none).
QString folderOf(const QString& path) {
    const qsizetype start = nameStart(path);
    return start > 0 ? path.left(start - 1) : QString();
}

// A dot counts only inside the last name: in "v1.2\movie" the dot lies before nameStart, so the
// path comes back whole.
QString withoutExtension(const QString& path) {
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot >= nameStart(path) ? path.left(dot) : path;
}

// Empty text is rejected, so an empty scale field falls back to 100 in popUpForm; only ASCII
// digits count.
bool allDigits(const QString& text) {
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Truncation toward zero that cannot overflow: results outside the integer range are clamped and a value
// that is not a number becomes 0.
int truncated(float value) {
    if (std::isnan(value)) {
        return 0;
    }
    // 2147483647.0f rounds up to 2^31 in single precision, so any float reaching it is already
    // past the int range.
    if (value >= 2147483647.0f) {
        return std::numeric_limits<int>::max();
    }
    if (value <= -2147483648.0f) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

} // namespace

MovieCommands::MovieCommands(FlashPlayer& mainPlayer, Environment& environment, PopupHost& host,
                             DebugOutput& debug)
    : mainPlayer_(mainPlayer), environment_(environment), host_(host), debug_(debug) {}

// The keyword is the text before the first separator; text without one does nothing, not even a
// bare "CaptureForm". Both halves go through the code page before matching and dispatch, and an
// unknown keyword is ignored.
void MovieCommands::run(const QString& args) {
    const commandtext::Split split = commandtext::splitAtFirst(args);
    if (!split.found) {
        return;
    }
    const QString name = codepage::roundTrip(split.before);
    for (const Row& row : rows()) {
        if (name == QLatin1String(row.keyword)) {
            (this->*row.run)(codepage::roundTrip(split.after));
            return;
        }
    }
}

// Searched in this order; run compares keywords exactly, letter case included.
const MovieCommands::Row MovieCommands::kRows[] = {
    {"CaptureForm", &MovieCommands::captureForm},
    {"PopUpForm", &MovieCommands::popUpForm},
    {"LoadForm", &MovieCommands::loadForm},
};

std::span<const MovieCommands::Row> MovieCommands::rows() {
    return kRows;
}

void MovieCommands::captureForm(const QString&) {
    host_.captureForm();
}

// Each field is cut at the next separator, so the title takes everything after the third one,
// separators included. Page, scale and title keep their defaults unless a separator follows the
// page text: for "m.swf@@@p2" the page stays empty and the scale "100".
MovieCommands::PopUpFormFields MovieCommands::parsePopUpForm(const QString& rest) {
    PopUpFormFields fields;
    const commandtext::Split movie = commandtext::splitAtFirst(rest);
    fields.movie = commandtext::slashesToBackslashes(movie.before);
    const commandtext::Split page = commandtext::splitAtFirst(movie.after);
    if (page.found) {
        fields.page = page.before;
        const commandtext::Split scale = commandtext::splitAtFirst(page.after);
        if (scale.found) {
            fields.scale = scale.before;
            fields.title = scale.after;
        }
    }
    return fields;
}

// Anything after a second separator following the page is dropped.
MovieCommands::LoadFormFields MovieCommands::parseLoadForm(const QString& rest) {
    const commandtext::Split movie = commandtext::splitAtFirst(rest);
    return {commandtext::slashesToBackslashes(movie.before), commandtext::splitAtFirst(movie.after).before};
}

// Worked case: player 800x600, 50%, screen 1920x1080, frame 4/4/23. The client height is
// 1080*50*0.01 = 540 and the width 540*(800/600) = 720. With the frame this gives 728x571, placed
// at left (1920-728)/2 = 596 and top 254.5, truncated to 254. The qint64 product keeps height
// times percent from overflowing int.
QRect MovieCommands::popupGeometry(QSize playerSize, int scalePercent, QSize screen,
                                   const FrameMetrics& frame) {
    float w = static_cast<float>(playerSize.width());
    float h = static_cast<float>(playerSize.height());
    if (scalePercent > 0) {
        const float scaled = static_cast<float>(qint64(screen.height()) * scalePercent) * 0.01f;
        w = scaled * (w / h);
        h = scaled;
    }
    h = h + 2.0f * static_cast<float>(frame.sizingFrameHeight) + static_cast<float>(frame.captionHeight);
    w = w + 2.0f * static_cast<float>(frame.sizingFrameWidth);
    const int left = truncated((static_cast<float>(screen.width()) - w) * 0.5f);
    const int top = truncated((static_cast<float>(screen.height()) - h) * 0.5f);
    // Left and top may go negative when the pop-up is larger than the screen; only the size is
    // clamped at zero.
    return QRect(left, top, std::max(truncated(w), 0), std::max(truncated(h), 0));
}

// The folder keeps its trailing separator, so a movie name can be appended directly; it is empty
// when the path has no separator.
QString MovieCommands::applicationFolder() const {
    const QString exe = environment_.executablePath();
    return exe.left(nameStart(exe));
}

QStringList MovieCommands::commonCandidates(const QString& movie, const QString& second) const {
    const QString app = applicationFolder();
    const QStringList arguments = environment_.arguments();
    // The book is the first command-line argument; without one, bookFolder is empty and the book
    // candidates start with "\".
    const QString book = arguments.isEmpty() ? QString() : arguments.first();
    const QString bookFolder = folderOf(book);
    return {
        app + movie,
        second,
        app + withoutExtension(skinMoviePath_) + kContents + movie,
        bookFolder + QLatin1Char('\\') + movie,
        bookFolder + QLatin1Char('\\') + bookopening::bookName(book) + kContents + movie,
        app + bookopening::bookName(environment_.executablePath()) + kContents + movie,
    };
}

QStringList MovieCommands::popUpCandidates(const QString& movie) {
    QString appPath = contentcalls::appPath(mainPlayer_);
    const qsizetype scheme = appPath.indexOf(QLatin1String("file://"));
    if (scheme >= 0) {
        appPath = appPath.mid(scheme + 7);
    }
    const QString appName = contentcalls::appName(mainPlayer_);
    return commonCandidates(movie, appPath + appName + kContents + movie);
}

QStringList MovieCommands::loadCandidates(const QString& movie) const {
    return commonCandidates(movie, kContents + movie);
}

// The last candidate is never tested: it is returned in native form as the fallback when no
// earlier one is a file.
QString MovieCommands::firstExisting(const QStringList& candidates) {
    // The candidates mostly lie in the same few folders.
    nativepath::Lookup lookup;
    for (qsizetype i = 0; i + 1 < candidates.size(); ++i) {
        QString native = lookup.toNative(candidates[i]);
        if (QFileInfo(native).isFile()) {
            return native;
        }
    }
    return lookup.toNative(candidates.last());
}

void MovieCommands::popUpForm(const QString& rest) {
    // The limit is checked before anything is parsed; allowed() ends a run of refusals, so the
    // next refusal logs its line again.
    if (host_.popupCount() >= maxOpenPopups) {
        popupRefusal_.refused(debug_);
        return;
    }
    popupRefusal_.allowed();
    const PopUpFormFields fields = parsePopUpForm(rest);
    const QString moviePath = QFileInfo(firstExisting(popUpCandidates(fields.movie))).absoluteFilePath();
    qCDebug(lcPopups) << "pop-up" << moviePath << "page" << fields.page << "scale" << fields.scale;
    PopupWindow& popup = host_.createPopup();
    int scalePercent = 100;
    // The pop-up already exists here, so a failure while setting the caption or converting the
    // scale must discard it before the exception travels on.
    try {
        const QString scale = allDigits(fields.scale) ? fields.scale : QStringLiteral("100");
        popup.setCaption(fields.title);
        scalePercent = integertext::toIntOrThrow(scale);
    } catch (...) {
        // A pop-up that cannot be sized is not left hidden behind the windows.
        popup.discard();
        throw;
    }
    // A scale of "0" passes allDigits and yields 0, for which popupGeometry keeps the player's own
    // size.
    popup.setScalePercent(scalePercent);
    contentcalls::loadMovieAtPage(popup.player(), moviePath, fields.page);
    const QString folder = QFileInfo(moviePath).path();
    // The pop-up gets the folder with a trailing "/", while the current folder is set without one.
    popup.setMovieFolder(folder + QLatin1Char('/'));
    environment_.setCurrentFolder(folder);
    // 100 means maximized, so popupGeometry is only ever asked for other percentages.
    if (scalePercent == 100) {
        popup.setMaximized();
    } else {
        popup.setNormalGeometry(
            popupGeometry(popup.playerSize(), scalePercent, host_.screenSize(), host_.frameMetrics()));
    }
    popup.showModeless();
}

void MovieCommands::loadForm(const QString& rest) {
    const LoadFormFields fields = parseLoadForm(rest);
    const QString moviePath = QFileInfo(firstExisting(loadCandidates(fields.movie))).absoluteFilePath();
    qCDebug(lcPopups) << "main window loads" << moviePath << "page" << fields.page;
    // The main player is stopped before the new movie is loaded into it; unlike pop-ups, this has
    // no limit.
    mainPlayer_.Stop();
    contentcalls::loadMovieAtPage(mainPlayer_, moviePath, fields.page);
    environment_.setCurrentFolder(QFileInfo(moviePath).path());
}
