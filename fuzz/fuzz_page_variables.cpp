// SPDX-License-Identifier: GPL-3.0-or-later
// The page-variable file: the input is the file's bytes. They are parsed in memory and, through a real
// file, by opening the book as the main window does (title, size and position from the file).
#include "FuzzSupport.h"
#include "book/BookOpening.h"
#include "book/QORVTxtParserUnit.h"
#include "core/QorvError.h"
#include "fakes/FakeFlashPlayer.h"
#include "fakes/FakeWindow.h"

#include <QFile>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::sandbox();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    QORVTxtParser parser;
    parser.LoadBytes(bytes);
    for (const char* key : {"title", "width", "height", ""}) {
        static_cast<void>(parser.GetValue(QString::fromLatin1(key)));
    }

    fuzzsupport::Sandbox& box = fuzzsupport::sandbox();
    const QString book = box.app + QStringLiteral("/book.swf");
    {
        QFile file(bookopening::pageVariableFile(book).replace(QLatin1Char('\\'), QLatin1Char('/')));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(bytes);
        }
    }
    FakeWindow window;
    FakeFlashPlayer player;
    // A small screen as well, so that both the size from the file and the screen's size are used.
    window.screen = size % 2 ? QSize(1920, 1080) : QSize(640, 480);
    try {
        bookopening::OpenBook(book, window, player);
    } catch (const QorvError&) {
        // A width or height that is not a number: the book is open maximised and the failure reported.
    }
    return 0;
}
