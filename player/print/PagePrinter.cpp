// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/print/PagePrinter.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

namespace {

// Over the window, modal to it, and gone with it.
void tell(QWidget* window, const QString& text) {
    // Drives one printer through a print dialog and then a job. choose opens a window-modal dialog
    // without waiting and reports through done when the dialog finishes; print then paints the PNG
    // pages on the printer that dialog set up. printer_ keeps its name and layout from one job to
    // the next. dialog_ is a guarded pointer that empties itself when the dialog goes. chosen_
    // follows the dialog's answer and is cleared after a job that succeeds. problem_ holds a short
    // reason for the log, and each failure is also shown in a message box that deletes itself when
    // closed.
    auto* box = new QMessageBox(QMessageBox::Warning, QCoreApplication::translate("PagePrinter", "Print"),
                                text, QMessageBox::Ok, window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->open();
}

} // namespace

// High resolution makes the viewport count device pixels, and every new printer starts on A4.
PagePrinter::PagePrinter() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
    printer_->setPageSize(QPageSize(QPageSize::A4));
}

// The dialog holds the printer: it goes first.
PagePrinter::~PagePrinter() {
    abandon();
}

bool PagePrinter::choosing() const {
    return !dialog_.isNull();
}

void PagePrinter::abandon() {
    // The guarded pointer is null once the dialog has gone, and deleting null does nothing.
    delete dialog_.data();
}

void PagePrinter::choose(QWidget* window, std::function<void(bool)> done) {
    // An earlier dialog is closed first, so at most one is open at a time.
    abandon();
    chosen_ = false;
    problem_.clear();
    // Without a printing system or a printer the dialog would offer only a file; the reader is told.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        problem_ = QStringLiteral("no printer");
        tell(window, QCoreApplication::translate(
                         "PagePrinter",
                         "No printer is set up on this computer, or the printing system is not running."));
        done(false);
        return;
    }
    // The printer of an earlier choice is kept while it still exists; otherwise the default
    // printer is used, or else the first one available (the list is not empty after the check
    // above).
    if (printer_->printerName().isEmpty() || QPrinterInfo::printerInfo(printer_->printerName()).isNull()) {
        printer_->setPrinterName(QPrinterInfo::defaultPrinter().isNull()
                                     ? QPrinterInfo::availablePrinters().constFirst().printerName()
                                     : QPrinterInfo::defaultPrinterName());
    }
    auto* dialog = new QPrintDialog(printer_.get(), window);
    dialog_ = dialog;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(QCoreApplication::translate("PagePrinter", "Print"));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setOption(QAbstractPrintDialog::PrintToFile, false);
    // The dialog is the context of the connection, so the handler never runs after the dialog is
    // destroyed. dialog_ is cleared before done runs, so done may call choose again.
    QObject::connect(dialog, &QDialog::finished, dialog, [this, done = std::move(done)](int result) {
        dialog_.clear();
        chosen_ = result == QDialog::Accepted;
        problem_ = chosen_ ? QString() : QStringLiteral("cancelled");
        done(chosen_);
    });
    dialog->open();
}

QSizeF PagePrinter::printableInches() const {
    const QRectF page = printer_->pageLayout().paintRect(QPageLayout::Inch);
    // An empty printable part falls back to 7.5 by 11 inches.
    return page.isEmpty() ? QSizeF(7.5, 11.0) : page.size();
}

QJsonObject PagePrinter::paper() const {
    const QPageLayout layout = printer_->pageLayout();
    const QRectF full = layout.fullRect(QPageLayout::Point);
    const QRectF printable = layout.paintRect(QPageLayout::Point);
    const QSizeF inches = printableInches();
    // For A4 in portrait the full sheet comes to 595 by 842 points; the page sizes are the
    // printable part, both rounded to whole points.
    return QJsonObject{
        {QStringLiteral("paperWidth"), qRound(full.width())},
        {QStringLiteral("paperHeight"), qRound(full.height())},
        {QStringLiteral("pageWidth"), qRound(printable.width())},
        {QStringLiteral("pageHeight"), qRound(printable.height())},
        {QStringLiteral("orientation"), layout.orientation() == QPageLayout::Landscape
                                            ? QStringLiteral("landscape")
                                            : QStringLiteral("portrait")},
        {QStringLiteral("printable"),
         QJsonObject{{QStringLiteral("width"), inches.width()}, {QStringLiteral("height"), inches.height()}}},
        {QStringLiteral("dpi"), kPictureDpi},
    };
}

QString PagePrinter::printerName() const {
    return printer_->printerName();
}

bool PagePrinter::print(const QList<QByteArray>& pages, QWidget* window, const QString& jobName) {
    problem_.clear();
    printer_->setDocName(jobName);
    // Not full page: the painter's origin and viewport are the printable part, not the whole
    // sheet.
    printer_->setFullPage(false);
    QPainter painter;
    if (!painter.begin(printer_.get())) {
        problem_ = QStringLiteral("the printer could not be opened");
        tell(window, QCoreApplication::translate(
                         "PagePrinter", "The page could not be printed: the printer %1 could not be reached.")
                         .arg(printer_->printerName()));
        return false;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect area = painter.viewport();
    for (qsizetype i = 0; i < pages.size(); ++i) {
        // A new sheet goes before every page but the first, so the job has no trailing blank
        // sheet; a page that does not decode still keeps its sheet, left empty.
        if (i > 0) {
            printer_->newPage();
        }
        const QImage page = QImage::fromData(pages.at(i), "PNG");
        if (page.isNull()) {
            continue;
        }
        // Example: a 1000x1500 picture in a 4800x6600 viewport scales by min(4.8, 4.4) = 4.4 to
        // 4400x6600 and is placed 200 pixels in from the left.
        const QSizeF fitted = QSizeF(page.size()).scaled(QSizeF(area.size()), Qt::KeepAspectRatio);
        const QRectF at(area.x() + (area.width() - fitted.width()) / 2,
                        area.y() + (area.height() - fitted.height()) / 2, fitted.width(), fitted.height());
        painter.drawImage(at, page);
    }
    // The job fails when the painter cannot finish or the printer is left in its error state.
    if (!painter.end() || printer_->printerState() == QPrinter::Error) {
        problem_ = QStringLiteral("the printing system refused the job");
        tell(window,
             QCoreApplication::translate(
                 "PagePrinter", "The page could not be printed: the printing system did not take the job."));
        return false;
    }
    chosen_ = false; // the next job starts with the dialog again
    return true;
}
