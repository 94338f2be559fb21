// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/QtDialogs.h"

#include "widgets/FileDownloadFormUnit.h"

#include "core/LogCategories.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// The texts of the widgets of kind T that a dialog shows, in the order they were made.
template <typename T> QString shownTexts(const QDialog& dialog) {
    QStringList texts;
    for (const T* widget : dialog.findChildren<T*>()) {
        // Hidden widgets and empty texts are skipped; a dialog with none yields an empty string.
        if (!widget->isHidden() && !widget->text().isEmpty()) {
            texts << widget->text();
        }
    }
    return texts.join(QLatin1Char('|'));
}

// Qt's own texts in a dialog (its buttons; a file dialog's labels), which follow the reader's language.
void logQtTexts(const QDialog& dialog, bool withLabels) {
    // Checked first so that the child widgets are not searched when debug output for dialogs is
    // off.
    if (!lcDialogs().isDebugEnabled()) {
        return;
    }
    qCDebug(lcDialogs).noquote() << "buttons" << dialog.objectName() << shownTexts<QPushButton>(dialog);
    if (withLabels) {
        qCDebug(lcDialogs).noquote() << "labels" << dialog.objectName() << shownTexts<QLabel>(dialog);
    }
}

int execBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text,
            QMessageBox::StandardButtons buttons, const char* objectName) {
    QMessageBox box(icon, caption, text, buttons, parent);
    box.setObjectName(QString::fromLatin1(objectName));
    // The texts come from the movie (alerts, file names, failure messages): never markup.
    box.setTextFormat(Qt::PlainText);
    qCDebug(lcDialogs).noquote() << "box" << objectName << "caption" << caption << "text" << text;
    logQtTexts(box, false);
    // Returns the StandardButton value of the button that closed the box.
    return box.exec();
}

QString applicationTitle() {
    return QApplication::applicationName();
}

} // namespace

// Pairs alternate name and patterns: "Images|*.jpg;*.jpeg|All|*" gives "Images (*.jpg *.jpeg)" and
// "All (*)". A trailing name without patterns is dropped, and an empty filter gives the single
// fallback "* (*)".
QStringList QtDialogs::qtNameFilters(const QString& filter) {
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns =
            parts[i + 1].split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts);
        result << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(QLatin1Char(' ')));
    }
    if (result.isEmpty()) {
        result << QStringLiteral("* (*)");
    }
    return result;
}

std::optional<QString> QtDialogs::saveFile(SaveDialogState& dialog) {
    QFileDialog fd(window_);
    fd.setObjectName(dialog.objectName);
    fd.setAcceptMode(QFileDialog::AcceptSave);
    fd.setFileMode(QFileDialog::AnyFile);
    fd.setOption(QFileDialog::DontUseNativeDialog);
    // The dialog does not ask before overwriting; a chosen existing file is returned as is.
    fd.setOption(QFileDialog::DontConfirmOverwrite);
    fd.setNameFilters(qtNameFilters(dialog.filter));
    const QFileInfo preset(dialog.fileName);
    if (preset.isAbsolute()) {
        fd.setDirectory(preset.absolutePath());
    }
    // An absolute preset is split into directory and name; a relative one is passed as it is to
    // the dialog's current directory.
    fd.selectFile(preset.isAbsolute() ? preset.fileName() : dialog.fileName);
    qCDebug(lcDialogs).noquote() << "save" << dialog.objectName << "filter" << dialog.filter << "file"
                                 << dialog.fileName;
    logQtTexts(fd, true);
    if (fd.exec() != QDialog::Accepted || fd.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    // The choice is stored back into the state, so the next save dialog starts from it; on cancel
    // the state is left unchanged.
    dialog.fileName = fd.selectedFiles().constFirst();
    return dialog.fileName;
}

std::optional<QString> QtDialogs::chooseFolder() {
    QFileDialog fd(window_);
    fd.setObjectName(QStringLiteral("FolderDialog1"));
    fd.setFileMode(QFileDialog::Directory);
    fd.setOption(QFileDialog::ShowDirsOnly);
    fd.setOption(QFileDialog::DontUseNativeDialog);
    qCDebug(lcDialogs).noquote() << "folder FolderDialog1";
    logQtTexts(fd, true);
    if (fd.exec() != QDialog::Accepted || fd.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return fd.selectedFiles().constFirst();
}

void QtDialogs::showMessage(const QString& text) {
    execBox(window_, QMessageBox::NoIcon, applicationTitle(), text, QMessageBox::Ok, "ShowMessage");
}

void QtDialogs::information(const QString& text) {
    execBox(window_, QMessageBox::Information, applicationTitle(), text, QMessageBox::Ok, "InformationBox");
}

void QtDialogs::error(const QString& text) {
    execBox(window_, QMessageBox::Critical, applicationTitle(), text, QMessageBox::Ok, "ErrorDialog");
}

bool QtDialogs::askYesNo(const QString& text) {
    // Only Yes counts as yes; any other result of the box is no.
    return execBox(window_, QMessageBox::Information, applicationTitle(), text,
                   QMessageBox::Yes | QMessageBox::No, "QuestionBox") == QMessageBox::Yes;
}

void QtDialogs::errorBox(const QString& caption, const QString& message) {
    execBox(window_, QMessageBox::Critical, caption, message, QMessageBox::Ok, "ErrorBox");
}

Dialogs::RunOrSave QtDialogs::runOrSave() {
    TFileDownloadForm prompt(window_);
    switch (prompt.exec()) {
    case TFileDownloadForm::OpenResult:
        return RunOrSave::Open;
    case TFileDownloadForm::SaveResult:
        return RunOrSave::Save;
    // Any other exec() result is treated as cancel.
    default:
        return RunOrSave::Cancel;
    }
}
