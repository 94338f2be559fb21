// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QORVViewerMainFormUnit.h"
#include "app/StartUp.h"
#include "book/BookEnvironment.h"
#include "book/BookLocation.h"
#include "book/BookOpening.h"
#include "commands/MainDispatch.h"
#include "core/DebugOutput.h"
#include "core/Environment.h"
#include "core/NativePath.h"
#include "core/QorvError.h"
#include "platform/Platform.h"
#include "player/PlayerWebProfile.h"

#include <QApplication>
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

// The book the command line (or the reader) names; nothing when there is none to open, and then the exit
// status: 0 when the reader cancelled the question, 1 when a path named no book.
std::optional<booklocation::Start> chooseBook(const Environment& environment, int& exitStatus) {
    using Action = booklocation::Start::Action;
    booklocation::Start start =
        booklocation::planStart(environment.executablePath(), environment.arguments());
    while (start.action == Action::AskForBook) {
        const std::optional<QString> chosen = startup::askForBook(start.folder);
        if (!chosen) {
            exitStatus = 0;
            return std::nullopt;
        }
        start = booklocation::openChosen(*chosen, start.arguments);
    }
    if (start.action == Action::NoBook) {
        startup::showNoBook(start.path);
        exitStatus = 1;
        return std::nullopt;
    }
    return start;
}

int run(Environment& environment, DebugOutput& debug) {
    QApplication::setWindowIcon(applicationIcon(environment.executablePath(), debug));
    TPlayerForm PlayerForm(environment, debug);
    PlayerForm.show();
    QApplication::exec();
    return 0;
}

// --trace anywhere on the command line turns tracing on and is taken out, so the book sees its own
// arguments only.
void takeTraceOption(int& argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--trace") == 0) {
            qputenv("QORV_TRACE", "1");
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    argv[argc] = nullptr;
}

} // namespace

int main(int argc, char** argv) {
    takeTraceOption(argc, argv);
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
        const std::optional<booklocation::Start> start = chooseBook(*environment, exitStatus);
        if (!start) {
            return exitStatus;
        }
        if (start->action == booklocation::Start::Action::OpenBook) {
            // The book's name stands for the program's in captions and boxes, as it would on its disc.
            QApplication::setApplicationName(bookopening::bookName(start->executablePath));
            BookEnvironment book(*environment, start->executablePath, start->arguments);
            return run(book, *debug);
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
