// SPDX-License-Identifier: GPL-3.0-or-later
#include "RuffleAlone.h"

#include "Desktop.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace desktop {

namespace {

// Builds a JSON plan of movies, copies the Ruffle files from QORV_RUFFLE_DIR and the local page
// with its script into a temporary site, and runs that page in headless Chromium through a node
// script, returning the page's output as lines. Each movie becomes one plan entry, with
// picture-check settings only when it names an expected picture. Any failure is reported through
// ADD_FAILURE and gives an empty list. The temporary site is removed when ruffleAlone returns.
QString fileUrl(const QString& file) {
    return QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
}

// The region goes out as [x, y, width, height]; an entry without a picture file carries no
// "picture" and no "traceLines" key at all.
QJsonObject planEntry(const AloneMovie& movie) {
    QJsonObject entry{{"label", movie.label},
                      {"url", fileUrl(movie.file)},
                      {"flashVars", movie.flashVars},
                      {"width", movie.stage.width()},
                      {"height", movie.stage.height()}};
    if (!movie.picture.file.isEmpty()) {
        const QRect& r = movie.picture.region;
        entry.insert("picture", QJsonObject{{"expected", fileUrl(movie.picture.file)},
                                            {"region", QJsonArray{r.x(), r.y(), r.width(), r.height()}},
                                            {"tolerance", movie.picture.tolerance},
                                            {"outliers", movie.picture.outliers}});
        entry.insert("traceLines", movie.traceLines);
    }
    return entry;
}

} // namespace

// Gives an empty list when the environment or Chromium is missing, when the run times out, or when
// the log is cut short; otherwise every line of standard output, "all done" among them.
QStringList ruffleAlone(const std::vector<AloneMovie>& plan) {
    QTemporaryDir site;
    const QString ruffle = qEnvironmentVariable("QORV_RUFFLE_DIR");
    const QString chromium = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (!site.isValid() || ruffle.isEmpty() || chromium.isEmpty()) {
        ADD_FAILURE() << "needs QORV_RUFFLE_DIR and Debian's chromium";
        return {};
    }
    QDir files(ruffle);
    for (const QString& name :
         files.entryList({"ruffle.js", "core.ruffle.*", "*.wasm", "qorv-ruffle-options.js"}, QDir::Files)) {
        QFile::copy(files.filePath(name), site.filePath(name));
    }
    for (const char* name : {"ruffle-alone.html", "ruffle-alone.js"}) {
        QFile::copy(QStringLiteral(QORV_SOURCE_DIR "/tests/e2e/desktop/ruffle-alone/") + name,
                    site.filePath(name));
    }
    QJsonArray entries;
    for (const AloneMovie& movie : plan) {
        entries.append(planEntry(movie));
    }
    Shelf::writeFile(site.filePath("plan.json"), QJsonDocument(entries).toJson());
    QDir().mkpath(site.filePath("profile"));
    // The page finds plan.json through a relative query parameter, so the plan must sit beside the
    // page in the site directory.
    const QString page = fileUrl(site.filePath("ruffle-alone.html")) + "?plan=plan.json";
    QProcess node;
    node.start("node", {"--experimental-websocket", "--no-warnings",
                        QStringLiteral(QORV_SOURCE_DIR "/tools/swf/check/run-page.mjs"), chromium,
                        site.filePath("profile"), page, "all done", "240000"});
    // The 270000 ms wait leaves 30 s beyond the 240000 passed to the script.
    if (!node.waitForFinished(270000)) {
        node.kill();
        ADD_FAILURE() << "headless Chromium did not finish";
        return {};
    }
    // Standard output is read whole, only after the process has ended.
    QStringList log = QString::fromUtf8(node.readAllStandardOutput()).split('\n');
    // A log without its last line lost its end on the way: what is missing would pass for movies that
    // traced nothing.
    if (node.exitStatus() != QProcess::NormalExit || node.exitCode() != 0 || !log.contains("all done")) {
        ADD_FAILURE() << "headless Chromium's log ends before \"all done\" (" << log.join('\n').size()
                      << " characters): " << node.readAllStandardError().toStdString();
        return {};
    }
    return log;
}

} // namespace desktop
