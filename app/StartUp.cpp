// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartUp.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QSettings>
#include <QTranslator>
#include <cstdio>

#ifndef QORV_VERSION
#define QORV_VERSION "0"
#endif

namespace startup {

namespace {

// Each call builds a new QSettings over the same store, so askForBook's read and its later write
// of lastBookFolder reach the same value through two separate objects.
QSettings memory() {
    return QSettings(QStringLiteral("qorv"), QStringLiteral("qorv-viewer"));
}

// Installs a translator that loaded its texts; one that did not is dropped.
void installIfLoaded(QTranslator* translator, bool loaded) {
    // The translator's parent is the application; one that loaded nothing is deleted at once
    // instead of staying a useless child until exit.
    if (loaded) {
        QCoreApplication::installTranslator(translator);
    } else {
        delete translator;
    }
}

} // namespace

// Sets only process-wide state (filter rules and an environment variable), so it has to run before
// the application object and the web engine exist.
void quietLogging() {
    // Rules given by the environment are applied after these and win.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n"
                                                    "*.info=false\n"
                                                    "qt.*.warning=false\n"
                                                    "default.warning=false\n"
                                                    "js.*=false"));
    // Chromium's own log goes to standard error; keep only its fatal messages.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // A level or logging switch the user already gave is left alone; otherwise "--disable-gpu"
    // becomes "--disable-gpu --log-level=3", and an empty value becomes "--log-level=3".
    if (!flags.contains("--log-level") && !flags.contains("--enable-logging")) {
        flags += flags.isEmpty() ? "--log-level=3" : " --log-level=3";
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
    }
}

void installTranslations(QCoreApplication& app) {
    // A default-constructed QLocale, so the system's language decides both translators below.
    const QLocale locale;
    // Qt's own texts (the buttons and labels of file dialogs and message boxes) in the reader's language,
    // from the translations the system's Qt ships (Debian: qt6-translations-l10n).
    auto* qt = new QTranslator(&app);
    // Looks in Qt's translations folder for qtbase plus "_" plus the locale's name, such as
    // qtbase_ko.qm; when no file matches, load fails and the translator is dropped.
    installIfLoaded(qt, qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    // Outside Korean only Qt's own texts are translated; the program's strings stay as the English
    // source text.
    if (locale.language() != QLocale::Korean) {
        return; // the program's texts are written in English
    }
    auto* own = new QTranslator(&app);
    // Installed after qtbase, so Qt consults this translator first for any text both could
    // translate.
    installIfLoaded(own, own->load(QStringLiteral(":/i18n/qorv_ko.qm")));
}

// The "StartUp" context must match the one in qorv_ko.qm, or the Korean help is never found.
QString helpText() {
    return QCoreApplication::translate(
        "StartUp", "Usage: qorv-viewer [BOOK] [-pPAGE]\n"
                   "       qorv-viewer -p MOVIE\n"
                   "       qorv-viewer --check [--json] [--play] PATH...\n"
                   "Shows an e-book whose pages are Flash movies.\n"
                   "\n"
                   "BOOK is the book's start movie (Book.swf), the Windows program it came with (Book.exe,\n"
                   "played from Book.swf beside it) or a folder that holds one book; letter case does not\n"
                   "matter. Without a book the viewer shows its bookshelf: the books on the sticks and\n"
                   "discs plugged in and the books opened before. A book beside the viewer's own program\n"
                   "(named like it, with .swf) always opens, and BOOK is then handed to it.\n"
                   "\n"
                   "  -pPAGE      the page the book begins with\n"
                   "  -p MOVIE    start MOVIE (beside the program, or an absolute path) instead\n"
                   "  --trace     print the movies' trace() output and the player's warnings on\n"
                   "              standard error (also QORV_TRACE=1)\n"
                   "  --offline   keep the book off the network: its links to the web and to mail\n"
                   "              and its reads of the web are refused (also QORV_OFFLINE=1)\n"
                   "  --check PATH...  check the books at each PATH (a book, or a folder, disc or stick\n"
                   "              holding many) without opening a window, and report whether each plays;\n"
                   "              exit status 0 when every book plays, 1 when some do not, 2 when no\n"
                   "              book was found\n"
                   "  --json      with --check: the report as JSON\n"
                   "  --play      with --check: also play each book unseen for a few seconds\n"
                   "  --help      show this help and exit\n"
                   "  --version   show the version and exit\n"
                   "\n"
                   "QT_LOGGING_RULES=\"qorv.*.debug=true\" logs what the player, file copies, recording and\n"
                   "pop-up windows do.\n");
}

QString versionText() {
    return QStringLiteral("qorv-viewer %1\n").arg(QStringLiteral(QORV_VERSION)) +
           QCoreApplication::translate(
               "StartUp", "Copyright (C) 2026 QORV maintainers\n"
                          "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
                          "This is free software: you are free to change and redistribute it.\n"
                          "There is NO WARRANTY, to the extent permitted by law.\n"
                          "The movies play in Ruffle, licensed under MIT or Apache-2.0.\n");
}

std::optional<QString> askForBook(const QString& folder) {
    QFileDialog dialog(nullptr, QCoreApplication::translate("StartUp", "Open a book"));
    dialog.setObjectName(QStringLiteral("OpenBookDialog"));
    // Qt's own dialog rather than the desktop's, so its buttons and labels use the qtbase
    // translation installed at start-up.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Both letter cases are listed so that names like Book.SWF show under the filter as well as
    // Book.swf.
    dialog.setNameFilters({QCoreApplication::translate("StartUp", "Books (*.swf *.SWF *.exe *.EXE)"),
                           QCoreApplication::translate("StartUp", "Flash movies (*.swf *.SWF)"),
                           QCoreApplication::translate("StartUp", "Book programs (*.exe *.EXE)"),
                           QCoreApplication::translate("StartUp", "All files (*)")});
    // Start folder: the one given, else the remembered one; anything empty or no longer a folder
    // falls back to the home folder.
    QString start = folder;
    if (start.isEmpty()) {
        start = memory().value(QStringLiteral("lastBookFolder")).toString();
    }
    if (start.isEmpty() || !QFileInfo(start).isDir()) {
        start = QDir::homePath();
    }
    dialog.setDirectory(start);
    // A cancel, or acceptance with nothing selected, returns nothing and leaves the remembered
    // folder unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    const QString chosen = dialog.selectedFiles().constFirst();
    // Keeps the chosen file's folder, not the file: choosing /media/disc/Book.swf stores
    // /media/disc for the next question.
    memory().setValue(QStringLiteral("lastBookFolder"), QFileInfo(chosen).absolutePath());
    return chosen;
}

QString noBookText(const QString& path) {
    return QCoreApplication::translate(
               "StartUp",
               "No book was found at %1.\n\n"
               "Open a book's start movie (.swf), the Windows program it came with (.exe) or the folder "
               "that holds it.")
        .arg(QDir::toNativeSeparators(path));
}

void showNoBook(const QString& path) {
    const QString text = noBookText(path);
    // Written to standard error before the modal box blocks, so the message is on record even if
    // the box is never answered.
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    QMessageBox box(QMessageBox::Warning, QStringLiteral("QORV EBook Viewer"), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("NoBookBox"));
    box.exec();
}

QString iconResource() {
    // A path inside the compiled-in resources, so it resolves without any file beside the program.
    return QStringLiteral(":/icons/qorv-viewer.png");
}

} // namespace startup
