// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/files/DocumentOpening.h"

#include "core/CommandText.h"
#include "core/Dialogs.h"
#include "core/Environment.h"
#include "core/NativePath.h"
#include "core/Registry.h"
#include "core/Shell.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace {

const QString kOpen = QStringLiteral("open");

// A shell result counts as success only above 32, as with ShellExecute; 32 and below are error
// codes, among them Shell::kFileNotFound.
bool succeeded(int shellResult) {
    return shellResult > 32;
}

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

DocumentOpening::DocumentOpening(Environment& environment, Dialogs& dialogs, Shell& shell, Registry& registry)
    : environment_(environment), dialogs_(dialogs), shell_(shell), registry_(registry) {}

QString DocumentOpening::applicationFolder() const {
    return QFileInfo(environment_.executablePath()).absolutePath();
}

std::optional<QString> DocumentOpening::findAcrobatReader() const {
    if (const auto path =
            registry_.defaultValue(Registry::Hive::CurrentUser,
                                   QStringLiteral("Software\\Adobe\\Acrobat Reader\\9.0\\InstallPath"))) {
        return *path + QStringLiteral("\\AcroRd32.exe");
    }
    if (const auto exe = registry_.defaultValue(Registry::Hive::ClassesRoot,
                                                QStringLiteral("Software\\Adobe\\Acrobat\\Exe"))) {
        return *exe;
    }
    const QString installed =
        environment_.programFilesFolder() + QStringLiteral("\\Adobe\\Reader 9.0\\Reader\\AcroRd32.exe");
    if (QFileInfo::exists(nativepath::toNative(installed))) {
        return installed;
    }
    return std::nullopt;
}

QString DocumentOpening::pageOption(const QString& viewer, const QString& openParameters) {
    // The page must follow the start, a "&" or a "#", and be 1 to 9 digits ending the text or
    // followed by "&". For example, "zoom=50&page=12" gives 12, while "page=12x" gives no match.
    static const QRegularExpression pageRule(QStringLiteral("(?:^|[&#])page=([0-9]{1,9})(?:&|$)"));
    const QRegularExpressionMatch match = pageRule.match(openParameters);
    if (!match.hasMatch()) {
        return QString();
    }
    // The page goes through a number and back, so "page=007" becomes "7".
    const QString page = QString::number(match.captured(1).toLongLong());
    // Only the lower-cased file name of the viewer counts, so "/usr/bin/Okular" is matched as
    // "okular".
    const QString name = QFileInfo(viewer).fileName().toLower();
    if (name == QLatin1String("evince") || name == QLatin1String("atril") ||
        name == QLatin1String("xreader")) {
        return QStringLiteral("--page-label=") + page;
    }
    if (name == QLatin1String("okular")) {
        return QStringLiteral("--page ") + page;
    }
    if (name == QLatin1String("zathura")) {
        return QStringLiteral("--page=") + page;
    }
    return QString();
}

QString DocumentOpening::quoteIfBlank(const QString& path) {
    // Only a space or a tab triggers the quotes. Other characters that a shell might split on are
    // left as they are.
    if (path.contains(QLatin1Char(' ')) || path.contains(QLatin1Char('\t'))) {
        return quoted(path);
    }
    return path;
}

void DocumentOpening::RunPDF(const QString& args) {
    // Without a separator the whole text is taken as the PDF path, opened without open parameters.
    const commandtext::Split split = commandtext::splitAtFirst(args);
    // For "page=3@@@doc\a.pdf", the open parameters are "page=3" and the document is "doc\a.pdf".
    const QString openParameters = split.found ? split.before : QString();
    const QString document = split.found ? split.after : args;
    const QString folder = applicationFolder();
    const QString pdf = folder + QLatin1Char('\\') + document;

    // The desktop viewer is used only when findAcrobatReader finds nothing.
    const std::optional<QString> reader = findAcrobatReader();
    if (!reader) {
        openWithDesktopViewer(openParameters, document, pdf);
        return;
    }
    // For open parameters "page=3", this gives /A "page=3=OpenActions" followed by the quoted full
    // PDF path.
    const QString parameters = QStringLiteral("/A ") +
                               quoted(openParameters + QStringLiteral("=OpenActions")) + QLatin1Char(' ') +
                               quoted(pdf);
    // The current folder is set to the application folder before the start, as in
    // openWithDesktopViewer.
    environment_.setCurrentFolder(folder);
    // Only a "file not found" result is reported, as a missing reader. Any other failure passes
    // without a message.
    if (shell_.open(kOpen, *reader, parameters, folder) == Shell::kFileNotFound) {
        dialogs_.information(QStringLiteral("아크로뱃 뷰어를 설치하셔야 보실 수 있습니다."));
    }
}

// Linux has no Acrobat Reader: books would lose every PDF link, so the desktop's PDF viewer stands in.
void DocumentOpening::openWithDesktopViewer(const QString& openParameters, const QString& document,
                                            const QString& pdf) {
    QString viewer;
    // The viewer is looked up by the PDF itself. The result tells whether the document is missing,
    // no program is associated with it, or a viewer was found.
    const int found = shell_.findExecutable(pdf, viewer);
    if (found == Shell::kFileNotFound) {
        // The book lacks the file: no viewer is missing, the document is. A reader program would say so
        // itself; here nobody else will.
        dialogs_.information(missingDocumentMessage(document));
        return;
    }
    if (!succeeded(found) || viewer.isEmpty()) {
        dialogs_.information(QStringLiteral("아크로뱃 뷰어9.0을 설치하셔야 보실 수 있습니다."));
        return;
    }
    // The page option, when there is one, comes before the quoted path, separated by one blank.
    // For example, okular at page 12 gets: --page 12 "folder\doc.pdf".
    QString parameters = pageOption(viewer, openParameters);
    if (!parameters.isEmpty()) {
        parameters += QLatin1Char(' ');
    }
    parameters += quoted(pdf);
    const QString folder = applicationFolder();
    environment_.setCurrentFolder(folder);
    if (shell_.open(kOpen, viewer, parameters, folder) == Shell::kFileNotFound) {
        dialogs_.information(QStringLiteral("아크로뱃 뷰어를 설치하셔야 보실 수 있습니다."));
    }
}

QString DocumentOpening::missingDocumentMessage(const QString& document) {
    return document + QStringLiteral(" 문서를 찾을 수 없습니다.");
}

void DocumentOpening::startBookProgram(const QString& parameters) {
    const commandtext::Split split = commandtext::splitAtFirst(parameters);
    // The program is taken from the application folder and quoted, and its single argument is
    // quoted too. No working folder is given, and the shell's result is ignored.
    const QString program = quoted(applicationFolder() + QLatin1Char('\\') + split.before);
    shell_.open(kOpen, program, quoted(split.after), QString());
}

void DocumentOpening::openFile(const QString& args) {
    QString file = args;
    QString parameters;
    const commandtext::Split split = commandtext::splitAtFirst(args);
    if (split.found) {
        file = split.before;
        // For "a.doc@@@x@@@y", the file is "a.doc" and the parameters are "x y". The two
        // parameters are passed as one blank-separated text.
        const commandtext::Split rest = commandtext::splitAtFirst(split.after);
        parameters = rest.before + QLatin1Char(' ') + rest.after;
    }
    environment_.setCurrentFolder(applicationFolder());
    const QString reference = QStringLiteral("file:\\\\");
    // Everything up to and including a "file:\\" prefix is dropped, so only the path after it is
    // opened.
    const qsizetype at = file.indexOf(reference);
    if (at >= 0) {
        file = file.mid(at + reference.size());
    }
    // A "|" standing for a drive colon becomes ":", so "C|\doc.txt" turns into "C:\doc.txt".
    file.replace(QLatin1Char('|'), QLatin1Char(':'));

    // The file is first opened through its association. Only if that fails is its program looked
    // up and started with the file as its argument.
    if (succeeded(shell_.open(kOpen, file, parameters, QString()))) {
        return;
    }
    QString program;
    if (!succeeded(shell_.findExecutable(file, program))) {
        dialogs_.error(QStringLiteral("이 문서를 열 수 있는 프로그램이 없습니다."));
        return;
    }
    // Quoted when it holds a blank, so that the program receives the path as one argument.
    shell_.open(kOpen, program, quoteIfBlank(file), QString());
}
