// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/files/FileExport.h"

#include "core/CommandText.h"
#include "core/Dialogs.h"
#include "core/Environment.h"
#include "core/LogCategories.h"
#include "core/NativePath.h"
#include "core/Shell.h"
#include "services/files/FileTypeFilters.h"
#include "services/files/SafeCopy.h"

#include <QDir>
#include <QFileInfo>

FileExport::FileExport(Environment& environment, Dialogs& dialogs, Shell& shell,
                       SaveDialogState& fileSaveDialog, SaveDialogState* imgSaveDialog,
                       CopyProgress* progress)
    : environment_(environment), dialogs_(dialogs), shell_(shell), fileSaveDialog_(fileSaveDialog),
      imgSaveDialog_(imgSaveDialog), progress_(progress) {}

SaveDialogState FileExport::initialFileSaveDialog() {
    // The state starts with a PDF filter and an empty file name. Each command then overwrites the
    // filter or the name as it needs.
    return {QStringLiteral("fileSaveDialog"), QStringLiteral("PDF 파일|*.pdf"), QString()};
}

SaveDialogState FileExport::initialImgSaveDialog() {
    return {QStringLiteral("imgSaveDialog"), QStringLiteral("ImageFile|*.jpg,*.bmp"), QString()};
}

QString FileExport::savedMessage(const QString& name) {
    return name + QStringLiteral(" 파일이 저장되었습니다.");
}

QString FileExport::failedMessage(const QString& name) {
    return name + QStringLiteral(" 파일 저장 실패\n경로를 확인해 주세요.");
}

QStringList FileExport::splitCopyList(const QString& parameters) {
    QStringList items;
    QString item;
    QChar quote;
    // A quote opens a stretch that only the same quote character closes; separators inside the
    // stretch are kept as text. For example, a.txt;"b;c.txt" followed by a line break and d gives
    // a.txt, "b;c.txt" and d. An unclosed quote runs to the end of the text.
    for (const QChar c : parameters) {
        if (!quote.isNull()) {
            item += c;
            if (c == quote) {
                quote = QChar();
            }
        } else if (c == QLatin1Char(';') || c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // Consecutive separators, such as ";;" or "\r\n", add no empty items.
            if (!item.isEmpty()) {
                items << item;
            }
            item.clear();
        } else {
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            }
            item += c;
        }
    }
    if (!item.isEmpty()) {
        items << item;
    }
    return items;
}

QString FileExport::applicationFolder() const {
    // The result ends in "/", so the relative paths of the commands are simply appended to it.
    return QFileInfo(environment_.executablePath()).absolutePath() + QLatin1Char('/');
}

QString FileExport::pageImageFolder() const {
    const QString base = QFileInfo(environment_.executablePath()).completeBaseName();
    // The folder is named after the executable's base name. For "/opt/book/viewer", it is
    // "/opt/book/viewer_page_img\contents\", and sourcePath turns the backslashes into native
    // separators.
    return applicationFolder() + base + QStringLiteral("_page_img\\contents\\");
}

QString FileExport::sourcePath(const QString& base, const QString& relative) const {
    // Books on a disc reach shared files beside their folder with "..\"; the reader has chosen where the
    // copy goes, so a source anywhere is fine. What is not a regular file is refused by the copy itself.
    if (relative.contains(QChar(u'\0')) || base.size() + relative.size() > kMaxPathLength) {
        return QString();
    }
    return nativepath::toNative(base + relative);
}

bool FileExport::copy(const QString& source, const QString& target, bool writableByOwner) {
    if (source.isEmpty()) {
        return false;
    }
    // With WritableByOwner, the target also gets owner read and write, so a copy of a read-only
    // file can still be edited. Otherwise, the target takes the source's permission bits.
    const bool copied = SafeCopy::copy(source, target,
                                       writableByOwner ? SafeCopy::Permissions::WritableByOwner
                                                       : SafeCopy::Permissions::FromSource,
                                       progress_);
    qCDebug(lcFiles) << "copy" << source << "to" << target << (copied ? "done" : "failed");
    return copied;
}

void FileExport::imgcopy(const QString& parameters) {
    if (!imgSaveDialog_) {
        return;
    }
    // The whole parameter text, folders included, is proposed as the file name. The result of the
    // copy is not reported.
    imgSaveDialog_->fileName = parameters;
    const std::optional<QString> target = dialogs_.saveFile(*imgSaveDialog_);
    if (!target) {
        return;
    }
    copy(sourcePath(pageImageFolder(), parameters), *target, false);
}

void FileExport::doccopy(const QString& parameters) {
    // Only extensions in the short table change the filter. For ".pdf", the dialog keeps whatever
    // filter the last command left.
    if (const std::optional<QString> filter = filetypes::shortFilter(parameters)) {
        fileSaveDialog_.filter = *filter;
    }
    fileSaveDialog_.fileName = filetypes::fileNamePart(parameters);
    const std::optional<QString> target = dialogs_.saveFile(fileSaveDialog_);
    if (!target) {
        return;
    }
    copy(sourcePath(applicationFolder(), parameters), *target, false);
}

void FileExport::copyfile(const QString& parameters) {
    const QString name = filetypes::fileNamePart(parameters);
    // The full table always yields a filter, falling back to all files, so each call replaces the
    // previous filter.
    fileSaveDialog_.filter = filetypes::fullFilter(parameters);
    fileSaveDialog_.fileName = name;
    const std::optional<QString> target = dialogs_.saveFile(fileSaveDialog_);
    if (!target) {
        return;
    }
    const bool copied = copy(sourcePath(applicationFolder(), parameters), *target, false);
    dialogs_.showMessage(copied ? savedMessage(name) : failedMessage(name));
}

void FileExport::copyfileModal(const QString& parameters) {
    // Without a separator the whole text names the file, directly in the application folder.
    const commandtext::Split split = commandtext::splitAtFirst(parameters);
    const QString folder = split.found ? split.before : QString();
    const QString name = split.found ? split.after : parameters;

    // The prompt comes before any path is built. Open starts the file where it lies, and Save
    // copies it out.
    switch (dialogs_.runOrSave()) {
    case Dialogs::RunOrSave::Open: {
        const QString file = sourcePath(applicationFolder(), folder + name);
        if (!file.isEmpty()) {
            shell_.open(QStringLiteral("open"), file, QString(), QString());
        }
        return;
    }
    case Dialogs::RunOrSave::Save: {
        fileSaveDialog_.filter = filetypes::fullFilter(name);
        fileSaveDialog_.fileName = filetypes::fileNamePart(name);
        const QString source = sourcePath(applicationFolder(), folder + QLatin1Char('\\') + name);
        const std::optional<QString> target = dialogs_.saveFile(fileSaveDialog_);
        if (!target) {
            return;
        }
        // Only this command makes the copy writable by its owner, even when the source is
        // read-only.
        const bool copied = copy(source, *target, true);
        dialogs_.showMessage(copied ? savedMessage(name) : failedMessage(name));
        return;
    }
    case Dialogs::RunOrSave::Cancel:
        return;
    }
}

void FileExport::copyfilesDialog(const QString& parameters) {
    // The list is split before the folder prompt, but nothing is copied until a folder is chosen.
    const QStringList items = splitCopyList(parameters);
    const std::optional<QString> folder = dialogs_.chooseFolder();
    if (!folder) {
        return;
    }
    for (const QString& item : items) {
        const QString name = filetypes::fileNamePart(item);
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
            // The first item without a usable name, and the first failed copy below, end the whole
            // list. Files already copied stay, and the folder is still opened.
            break;
        }
        if (!copy(sourcePath(applicationFolder(), item), *folder + QLatin1Char('/') + name, false)) {
            break;
        }
    }
    shell_.open(QStringLiteral("open"), *folder, QString(), QString());
}
