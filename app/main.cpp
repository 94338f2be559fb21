// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BookshelfWindow.h"
#include "app/CheckCommand.h"
#include "app/CheckPlayer.h"
#include "app/QORVViewerMainFormUnit.h"
#include "app/StartUp.h"
#include "book/BookEnvironment.h"
#include "book/BookLocation.h"
#include "book/BookOpening.h"
#include "book/Bookshelf.h"
#include "commands/MainDispatch.h"
#include "core/DebugOutput.h"
#include "core/Drives.h"
#include "core/Environment.h"
#include "core/LogCategories.h"
#include "core/NativePath.h"
#include "core/QorvError.h"
#include "platform/Platform.h"
#include "player/page/PlayerWebProfile.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QMessageBox>
#include <cstdio>
#include <cstring>

namespace {

// The icon file beside the executable (its path with ".ico", in any letter case); the program's own icon
// when there is none or it cannot be read.
QIcon applicationIcon(const QString& executablePath, DebugOutput& debug) {
    const QString iconPath =
        nativepath::toNative(bookopening::changeExtension(executablePath, QStringLiteral(".ico")));
    if (QFileInfo::exists(iconPath)) {
        QIcon icon(iconPath);
        if (!icon.isNull() && !icon.availableSizes().isEmpty()) {
            return icon;
        }
        debug.line(QStringLiteral("The icon file %1 cannot be read; the default icon is used").arg(iconPath));
    }
    return QIcon(startup::iconResource());
}

void showStartupFailure(const QString& message) {
    QMessageBox box(QMessageBox::Critical, QApplication::applicationName(),
                    MainDispatch::errorBoxText(message), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

// --help and --version answer without a display and without the web engine.
int printInformation(int argc, char** argv, bool help) {
    QCoreApplication app(argc, argv);
    startup::installTranslations(app);
    const QString text = help ? startup::helpText() : startup::versionText();
    std::fputs(text.toUtf8().constData(), stdout);
    return 0;
}

// Asks with the file dialog until the reader names a book or a folder with one (nothing when they
// cancel), starting in folder; a folder with several books is asked about again.
booklocation::Start askUntilChosen(booklocation::Start start) {
    using Action = booklocation::Start::Action;
    while (start.action == Action::AskForBook) {
        const std::optional<QString> chosen = startup::askForBook(start.folder);
        if (!chosen) {
            return start;
        }
        start = booklocation::openChosen(*chosen, start.arguments);
    }
    return start;
}

void loadShelf(Bookshelf& shelf) {
    const QString damaged = shelf.load();
    if (!damaged.isEmpty()) {
        qCWarning(lcShelf).noquote()
            << QStringLiteral("The list of books could not be read; it was set aside as %1").arg(damaged);
    }
}

// The shelf until the reader opens a book there or closes it. A path that names no book is said so and
// the shelf comes back.
std::optional<booklocation::Start> chooseOnShelf(Bookshelf& shelf, const QStringList& arguments) {
    using Action = booklocation::Start::Action;
    loadShelf(shelf);
    BookshelfWindow window(shelf);
    for (;;) {
        const std::optional<QString> chosen = window.choose();
        if (!chosen) {
            return std::nullopt;
        }
        const booklocation::Start start = askUntilChosen(booklocation::openChosen(*chosen, arguments));
        if (start.action == Action::OpenBook) {
            return start;
        }
        if (start.action == Action::NoBook) {
            startup::showNoBook(start.path);
        }
    }
}

// The book the command line (or the reader) names; nothing when there is none to open, and then the exit
// status: 0 when the reader closed the shelf or cancelled the question, 1 when a path named no book.
std::optional<booklocation::Start> chooseBook(const Environment& environment, Bookshelf& shelf,
                                              int& exitStatus) {
    using Action = booklocation::Start::Action;
    booklocation::Start start =
        booklocation::planStart(environment.executablePath(), environment.arguments());
    exitStatus = 0;
    if (start.action == Action::AskForBook && start.folder.isEmpty()) {
        return chooseOnShelf(shelf, start.arguments);
    }
    start = askUntilChosen(start);
    if (start.action == Action::AskForBook) {
        return std::nullopt;
    }
    if (start.action == Action::NoBook) {
        startup::showNoBook(start.path);
        exitStatus = 1;
        return std::nullopt;
    }
    return start;
}

// The picture the shelf shows of a book, at a size the shelf can read quickly.
QByteArray shelfPicture(const QImage& picture) {
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) ||
        !picture.scaled(QSize(480, 360), Qt::KeepAspectRatio, Qt::SmoothTransformation)
             .save(&buffer, "PNG")) {
        return {};
    }
    return png;
}

int run(Environment& environment, DebugOutput& debug, Bookshelf* shelf = nullptr) {
    QApplication::setWindowIcon(applicationIcon(environment.executablePath(), debug));
    TPlayerForm PlayerForm(environment, debug);
    if (shelf) {
        const QString book = environment.executablePath();
        PlayerForm.setOnLeaving([shelf, book](const QImage& picture) {
            const QByteArray png = picture.isNull() ? QByteArray() : shelfPicture(picture);
            if (!png.isEmpty() && shelf->savePicture(book, png)) {
                qCDebug(lcShelf).noquote()
                    << QStringLiteral("shelf picture kept: %1").arg(shelf->pictureFile(book));
            }
        });
    }
    PlayerForm.show();
    QApplication::exec();
    return 0;
}

// --trace and --offline anywhere on the command line turn tracing on and the network off, and are taken
// out, so the book sees its own arguments only.
void takeViewerOptions(int& argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--trace") == 0) {
            qputenv("QORV_TRACE", "1");
        } else if (std::strcmp(argv[i], "--offline") == 0) {
            qputenv("QORV_OFFLINE", "1");
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
}

} // namespace

int main(int argc, char** argv) {
    takeViewerOptions(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--check") == 0) {
        return checkcommand::main(argc, argv);
    }
    if (argc >= 2 && std::strcmp(argv[1], "--check-play") == 0) {
        return checkplayer::playOne(argc, argv);
    }
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "--version") == 0)) {
        return printInformation(argc, argv, std::strcmp(argv[1], "--help") == 0);
    }
    startup::quietLogging();
    PlayerWebProfile::prepareApplication(platform::hasGraphicsCard());
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("org.qorv.Viewer"));
    startup::installTranslations(app);
    const std::unique_ptr<DebugOutput> debug = platform::makeDebugOutput();
    const std::unique_ptr<Environment> environment = platform::makeEnvironment();
    try {
        int exitStatus = 0;
        const std::unique_ptr<Drives> drives = platform::makeDrives();
        Bookshelf shelf(Bookshelf::defaultListFile(), Bookshelf::defaultPictureFolder(), *drives);
        const std::optional<booklocation::Start> start = chooseBook(*environment, shelf, exitStatus);
        if (!start) {
            return exitStatus;
        }
        if (start->action == booklocation::Start::Action::OpenBook) {
            // Every book opened from elsewhere goes on the shelf, the last one first.
            if (!shelf.isLoaded()) { // the shelf has read it when the book was chosen there
                loadShelf(shelf);
            }
            if (!shelf.remember(start->executablePath)) {
                qCWarning(lcShelf) << "The list of books could not be written";
            }
            // The book's name stands for the program's in captions and boxes, as it would on its disc.
            QApplication::setApplicationName(bookopening::bookName(start->executablePath));
            BookEnvironment book(*environment, start->executablePath, start->arguments);
            return run(book, *debug, &shelf);
        }
        return run(*environment, *debug);
    } catch (const QorvError& e) {
        showStartupFailure(e.message());
    } catch (const std::exception& e) {
        showStartupFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        showStartupFailure(QString());
    }
    return 0;
}
