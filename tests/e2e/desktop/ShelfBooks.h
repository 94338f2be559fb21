// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Desktop.h"
#include "core/CodePage.h"
#include "tools/swf/SwfWriter.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>
#include <QStringList>

// Books and lists for the shelf's tests, and the lines the shelf logs in the category qorv.shelf.
namespace desktop::shelfbooks {

inline QString shelfLine(const QString& text) {
    return "qorv.shelf: " + text;
}

// The books the shelf lists, as it logs them: "title | place | picture KIND | ready|greyed|looking".
inline QString bookLine(const QString& title, const QString& place, const char* picture, const char* state) {
    return shelfLine(
        QStringLiteral("shelf book: %1 | %2 | picture %3 | %4").arg(title, place, picture, state));
}

inline void writeShelfList(const QString& listFile, const QStringList& paths) {
    QByteArray json = "{\"books\": [";
    for (const QString& path : paths) {
        json += (json.endsWith('[') ? "" : ",") + QByteArray("{\"path\": \"") + path.toUtf8() + "\"}";
    }
    Shelf::writeFile(listFile, json + "]}");
}

inline void writeShelfList(const Shelf& shelf, const QStringList& paths) {
    writeShelfList(shelf.config() + "/qorv/shelf.json", paths);
}

// A book as a disc holds it: Name.swf, its page variables with the title in code page 949 and, when a
// colour is given, a page image in that colour.
inline void writeDiscBook(const QString& folder, const QString& name, const QString& title,
                          const StepBook& book, const QColor& pageImage = {}) {
    QDir().mkpath(folder + "/" + name + "_Page_img/contents");
    swf::SwfWriter::writeFile((folder + "/" + name + ".swf").toStdString(), stepMovie(book));
    Shelf::writeFile(folder + "/" + name + "_Page_img/Page_var.txt",
                     "&title=" + codepage::toNarrow(title) + "&\r\n&width=500&\r\n&height=400&\r\n");
    if (pageImage.isValid()) {
        QImage page(64, 48, QImage::Format_RGB32);
        page.fill(pageImage);
        page.save(folder + "/" + name + "_Page_img/contents/p01.png");
    }
}

inline StepBook closingBook(const std::string& first) {
    StepBook book;
    book.steps = {{{first, ""}}, {{"formcontrol", "Close"}}};
    return book;
}

} // namespace desktop::shelfbooks
