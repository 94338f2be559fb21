// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

// Movies played in the same Ruffle build as the viewer's, with the same settings, alone in Debian's headless
// Chromium (the page in ruffle-alone/): the reference a test holds the viewer to.
namespace desktop {

// A picture the movie is to show: once it matches, within the tolerance in each colour channel for all
// but at most outliers pixels of the region, the page hands over what its canvas shows.
struct ExpectedPicture {
    QString file;
    QRect region;
    int tolerance = 0;
    int outliers = 0;
};

struct AloneMovie {
    QString label; // put before each of its trace lines
    QString file;
    QString flashVars{};
    QSize stage{400, 300};
    // Without a picture the movie is done when it traces "end"; with one, when it has traced that many
    // lines and shows the picture.
    ExpectedPicture picture{};
    int traceLines = 0;
};

// The page's log once every movie was done: trace lines after each movie's label, and for a movie with a
// picture "picture <label> <PNG data URL>". Empty, with a failure added, when it could not run or its
// log came without its last line.
QStringList ruffleAlone(const std::vector<AloneMovie>& plan);

} // namespace desktop
