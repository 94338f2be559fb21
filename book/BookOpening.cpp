// SPDX-License-Identifier: GPL-3.0-or-later
#include "book/BookOpening.h"

#include "book/QORVTxtParserUnit.h"
#include "core/IntegerText.h"
#include "core/NativePath.h"
#include "core/QorvError.h"

#include <QDir>
#include <memory>

namespace bookopening {

namespace {

// Returns the index just after the later of the last '/' and the last '\\', or 0 when neither
// appears: lastIndexOf gives -1 for both, and -1 + 1 is 0. For "C:\\books/a.exe" the '/' at 8
// wins, giving 9.
qsizetype fileNameStart(const QString& path) {
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
}

// Keeps the trailing separator, so the result can be joined directly to a file name. For a bare
// name such as "launcher.exe" it is empty, and a relative movie name is used unchanged.
QString folderWithSeparator(const QString& path) {
    return path.left(fileNameStart(path));
}

} // namespace

// "-p" followed by a movie sets startPath. A first argument such as "-p12" sets firstPage to "12"
// but leaves startPath as the executable. A bare "-p" with a movie also sets firstPage, to the
// empty text after "-p".
CommandLine parseCommandLine(const QString& executablePath, const QStringList& arguments) {
    CommandLine line{executablePath, std::nullopt};
    if (arguments.size() >= 2 && arguments[0] == QLatin1String("-p")) {
        const QString& movie = arguments[1];
        // An absolute path names the movie itself; a relative one lies beside the executable.
        line.startPath = QDir::isAbsolutePath(movie) ? movie : folderWithSeparator(executablePath) + movie;
    }
    if (!arguments.isEmpty() && arguments[0].contains(QLatin1String("-p"))) {
        line.firstPage = arguments[0].mid(2);
    }
    return line;
}

// A dot before the file name does not count as the extension. "dir.v1/book" becomes
// "dir.v1/book.swf", and "a/b.exe" becomes "a/b.swf".
QString changeExtension(const QString& path, const QString& ext) {
    const qsizetype nameStart = fileNameStart(path);
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return (dot >= nameStart ? path.left(dot) : path) + ext;
}

// Takes the text after the last separator, up to its last dot. "C:\\x\\launcher.exe" gives
// "launcher", while ".hidden" gives an empty name because its only dot is at 0.
QString bookName(const QString& startPath) {
    const QString name = startPath.mid(fileNameStart(startPath));
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 ? name.left(dot) : name;
}

// The folder "<name>_Page_img" is joined with a backslash whatever the platform. "/m/Book.exe"
// gives "/m/Book_Page_img\\Page_var.txt", left for the parser's path conversion to resolve.
QString pageVariableFile(const QString& startPath) {
    return folderWithSeparator(startPath) + bookName(startPath) + QStringLiteral("_Page_img\\Page_var.txt");
}

void OpenBook(const QString& startPath, WindowControl& window, FlashPlayer& player) {
    // A conversion error is held here rather than thrown at once, so the movie below is still set
    // before the error reaches the caller.
    std::optional<QorvError> failure;
    {
        // The parser lives only in this block, so it is released before the movie is loaded.
        auto parser = std::make_unique<QORVTxtParser>();
        // LoadFile answers -1 when the file cannot be opened or is too large. The window then has
        // no title or size from the book.
        if (parser->LoadFile(pageVariableFile(startPath)) == -1) {
            const QString name = bookName(startPath);
            window.setCaption(name == QLatin1String("launcher") ? QStringLiteral("QORV EBook Viewer") : name);
            window.setWindowState(WindowControl::State::Maximized);
        } else {
            // GetValue gives an empty text for a missing key, so a file without "title" leaves an
            // empty caption.
            window.setCaption(parser->GetValue(QStringLiteral("title"))
                                  .replace(QStringLiteral("%26"), QStringLiteral("&")));
            const QString widthText = parser->GetValue(QStringLiteral("width"));
            const QString heightText = parser->GetValue(QStringLiteral("height"));
            try {
                // The tests run in this order and stop at the first that holds: the height text is only
                // converted when the width is at least 1.
                if (widthText.isEmpty() || heightText.isEmpty() || integertext::toIntOrThrow(widthText) < 1 ||
                    integertext::toIntOrThrow(heightText) < 1) {
                    window.setWindowState(WindowControl::State::Maximized);
                } else {
                    const QSize screen = window.screenSize();
                    const QSize current = window.outerSize();
                    // The screen's size is used in a dimension only when the window's current
                    // outer size already exceeds it there; otherwise the file's number is used.
                    // For a 1920x1080 screen, an 800x600 window and "1024" by "768", the result is
                    // 1024x768.
                    const int width = screen.width() < current.width() ? screen.width()
                                                                       : integertext::toIntOrThrow(widthText);
                    const int height = screen.height() < current.height()
                                           ? screen.height()
                                           : integertext::toIntOrThrow(heightText);
                    // Centres the window on the screen. With the numbers above, top is
                    // (1080-768)/2 = 156 and left is (1920-1024)/2 = 448; a size larger than the
                    // screen gives a negative offset.
                    const int top = (screen.height() - height) / 2;
                    const int left = (screen.width() - width) / 2;
                    window.setOuterGeometry(QRect(left, top, width, height));
                }
            } catch (const QorvError& e) {
                // A typo in the page variables must not leave the reader with an empty window.
                window.setWindowState(WindowControl::State::Maximized);
                failure = e;
            }
        }
    }
    // Runs whether or not the page variables were read or converted, so every path through
    // OpenBook ends with a movie.
    player.Movie(nativepath::toNative(changeExtension(startPath, QStringLiteral(".swf"))));
    if (failure) {
        throw *failure;
    }
}

} // namespace bookopening
