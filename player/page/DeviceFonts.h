// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// The fonts the engine draws device text with. Its own device font has no Hangul, and its option to draw
// device text with the browser's fonts did not draw Hangul here either. So the engine is given Korean
// TrueType fonts to read itself and they become its device fonts: the same glyphs whatever the web
// engine's font fallback does.
struct DeviceFonts {
    QStringList sources; // file URLs
    QStringList folders;
    QJsonObject defaults; // Ruffle's defaultFonts
    QString renderer;     // Ruffle's deviceFontRenderer; empty: its own, with the fonts above

    static DeviceFonts korean();
};

// A local file as the URL the page asks for it by.
QString fileUrl(const QString& nativePath);
