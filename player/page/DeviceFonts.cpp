// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/page/DeviceFonts.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QUrl>

namespace {

// The first of the given font files found in the usual font folders.
QString findFont(const QStringList& names) {
    const QStringList folders = {
        QStringLiteral("/usr/share/fonts/truetype/nanum"), QStringLiteral("/usr/share/fonts/nanum"),
        QStringLiteral("/usr/local/share/fonts"), QDir::homePath() + QStringLiteral("/.local/share/fonts"),
        QDir::homePath() + QStringLiteral("/.fonts")};
    for (const QString& name : names) {
        for (const QString& folder : folders) {
            QString path = folder + QLatin1Char('/') + name;
            if (QFileInfo::exists(path)) {
                return path;
            }
        }
    }
    return {};
}

} // namespace

QString fileUrl(const QString& nativePath) {
    return QUrl::fromLocalFile(nativePath).toString(QUrl::FullyEncoded);
}

DeviceFonts DeviceFonts::korean() {
    DeviceFonts fonts;
    // For measuring the alternative (bench/run.sh): device text drawn by the web engine's own fonts.
    if (qEnvironmentVariable("QORV_DEVICE_FONTS") == QLatin1String("browser")) {
        fonts.renderer = QStringLiteral("canvas");
        return fonts;
    }
    // One font for all three device faces: every font file is read again by each new player, and a
    // second family (a serif) doubled the time to the first frame.
    const QString sans =
        findFont({QStringLiteral("NanumGothic.ttf"), QStringLiteral("NanumBarunGothic.ttf")});
    if (sans.isEmpty()) {
        return fonts;
    }
    const QString family = QFileInfo(sans).baseName();
    fonts.sources << fileUrl(sans);
    fonts.folders << QFileInfo(sans).absolutePath();
    for (const char* face : {"sans", "serif", "typewriter"}) {
        fonts.defaults.insert(QLatin1String(face), QJsonArray{family});
    }
    return fonts;
}
