// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/print/PrintDuty.h"

#include "core/DebugOutput.h"
#include "player/page/PlayerProtocol.h"
#include "player/page/PlayerWebProfile.h"
#include "player/print/PagePrinter.h"
#include "player/print/PrintActions.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QWebEngineUrlRequestJob>
#include <algorithm>

// Registers the movie rewrite with the program-wide web profile, and routes each request a page
// makes to printPath to startPrintJob(), which answers it once the reader has chosen a printer.
PrintDuty::PrintDuty(PlayerPageAccess& player) : player_(player) {
    // Every movie the engine gets has its print actions made fscommands, also one read from the web.
    PlayerWebProfile::instance().addMovieFilter(&printactions::rewrite);
    player.addEndpoint(QLatin1String(printPath),
                       [this](QWebEngineUrlRequestJob* job) { startPrintJob(job); });
}

// A print the window closed on (a pop-up that prints and closes itself in one frame, or closes while its
// dialog is open) prints nothing, and says so.
PrintDuty::~PrintDuty() {
    drop(QStringLiteral("its window closed"));
}

void PrintDuty::pageLost() {
    drop(QStringLiteral("the player stopped"));
}

// The page may still answer the print's capture after the unload, with "no movie"; the print ends here
// for the reason it really ended.
void PrintDuty::unloading() {
    drop(QStringLiteral("its window closed"));
}

void PrintDuty::released() {
    drop(QStringLiteral("its window closed"));
}

void PrintDuty::drop(const QString& why) {
    // Bumping round_ first makes every earlier choose() callback and "action N" token stale, so a
    // dialog that answers later, or pictures that arrive later, are ignored rather than printed.
    // The debug line is written only if a print was really under way.
    ++round_; // pictures still on their way belong to no print now
    if (start_) {
        start_->fail(QWebEngineUrlRequestJob::RequestAborted);
    }
    start_.clear();
    if (printer_) {
        printer_->abandon();
    }
    if (printing_) {
        player_.debug().line(QStringLiteral("[RufflePlayer] %1 not printed: %2").arg(printed_, why));
    }
    printing_ = false;
}

bool PrintDuty::command(const QString& command, const QString& args) {
    // Any command fromCommand() does not recognise answers false and starts nothing. A print
    // command's argument is the target, turned back from "_Level<n>" to "_level<n>".
    const auto print = printactions::fromCommand(command);
    if (!print) {
        return false;
    }
    // Indexed by Area, so the names must stay in the order Movie, Frame, Max.
    static const char* const areas[] = {"movie", "frame", "max"};
    printAction(printactions::targetOf(args), QLatin1String(areas[static_cast<int>(print->area)]));
    return true;
}

void PrintDuty::message(const QString& kind, const QJsonArray& args) {
    if (kind == QLatin1String("captured")) {
        // A capture answer carries the token it was requested with, the pages as base64 pictures,
        // and a problem text that is empty when there was none.
        printPages(args.at(0).toString(), args.at(1).toArray(), args.at(2).toString());
    } else if (kind == QLatin1String("menu")) {
        // The menu's Print: the frame shown, the whole stage.
        printAction(QStringLiteral("_level0"), QStringLiteral("movie"));
    } else if (kind == QLatin1String("pageRefused")) {
        player_.debug().line(QStringLiteral("[RufflePlayer] PrintJob page %1 not added: a print job takes at "
                                            "most %2 pages")
                                 .arg(args.at(0).toInt())
                                 .arg(kMaxJobPages));
    }
}

PagePrinter& PrintDuty::printer() {
    if (!printer_) {
        printer_ = std::make_unique<PagePrinter>();
    }
    return *printer_;
}

// The capture is posted at once, and the printer is chosen only when the pictures come back, in
// printPages(). With round_ at 4, the page is asked for "action 5", and printPages() accepts only
// that answer.
void PrintDuty::printAction(const QString& target, const QString& area) {
    const QString shown = playerprotocol::forLog(target);
    if (printing_) {
        player_.debug().line(
            QStringLiteral("[RufflePlayer] print of %1 not started: a print is under way").arg(shown));
        return;
    }
    printing_ = true;
    printed_ = QStringLiteral("print of %1").arg(shown);
    const QSizeF paper = printer().printableInches();
    const QJsonObject request{
        {QStringLiteral("token"), QStringLiteral("action %1").arg(++round_)},
        {QStringLiteral("pages"),
         QJsonArray{QJsonObject{{QStringLiteral("target"), target}, {QStringLiteral("area"), area}}}},
        {QStringLiteral("paper"),
         QJsonObject{{QStringLiteral("width"), paper.width()}, {QStringLiteral("height"), paper.height()}}},
        {QStringLiteral("dpi"), PagePrinter::kPictureDpi},
    };
    player_.post(QJsonArray{QStringLiteral("capture"), request});
}

// PrintJob.start(): the page waits for this request's answer, the paper chosen, or fails when the reader
// chose none.
void PrintDuty::startPrintJob(QWebEngineUrlRequestJob* job) {
    if (printing_) {
        player_.debug().line(QStringLiteral("[RufflePlayer] print job not started: a print is under way"));
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    printing_ = true;
    printed_ = QStringLiteral("print job");
    // Held through a QPointer, so a request destroyed while the dialog is open reads as null below
    // instead of dangling.
    start_ = job;
    const int round = ++round_;
    printer().choose(player_.window(), [this, round](bool chosen) {
        // A drop() or a later print changed round_ since this dialog opened, so its answer belongs
        // to nothing now.
        if (round != round_) {
            return;
        }
        printing_ = false;
        QPointer<QWebEngineUrlRequestJob> request = start_;
        start_.clear();
        if (!chosen) {
            player_.debug().line(
                QStringLiteral("[RufflePlayer] print job not started (%1)").arg(printer().problem()));
        }
        // The debug line above is still written when the request has gone; only the answer is
        // skipped.
        if (!request) {
            return;
        }
        if (!chosen) {
            // UrlNotFound marks a dialog that ended with no printer, as distinct from
            // RequestDenied for a print already under way.
            request->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* answer = new QBuffer(request);
        QJsonObject paper = printer().paper();
        // The page gets the chosen paper and the page cap in one compact JSON object.
        paper.insert(QStringLiteral("maxPages"), kMaxJobPages);
        answer->setData(QJsonDocument(paper).toJson(QJsonDocument::Compact));
        request->reply("application/json", answer);
    });
}

void PrintDuty::printPages(const QString& token, const QJsonArray& pages, const QString& problem) {
    // Tokens starting with "action " answer printAction(). Any other token belongs to a PrintJob's
    // pages, which print on the printer its start() chose.
    const bool action = token.startsWith(QLatin1String("action "));
    if (action) {
        // Only the pictures of the print under way; any other is a page's late answer or a forgery.
        if (!printing_ || token != QStringLiteral("action %1").arg(round_)) {
            return;
        }
        // Cleared before the checks below, so a capture that brings back nothing still ends the
        // print.
        printing_ = false;
    }
    QList<QByteArray> images;
    bool anything = false;
    // At most kMaxJobPages pictures are decoded. anything turns true once one of them decodes to
    // bytes, so three empty strings print nothing and are logged as pages that show nothing.
    for (qsizetype i = 0; i < std::min<qsizetype>(pages.size(), kMaxJobPages); ++i) {
        images.append(QByteArray::fromBase64(pages.at(i).toString().toLatin1()));
        anything = anything || !images.constLast().isEmpty();
    }
    if (!problem.isEmpty() || !anything) {
        player_.debug().line(QStringLiteral("[RufflePlayer] nothing printed (%1)")
                                 .arg(problem.isEmpty() ? QStringLiteral("the pages show nothing")
                                                        : playerprotocol::forLog(problem)));
        return;
    }
    // With an action's answer, printing_ was cleared above, so this only catches a PrintJob's
    // pages arriving while another print is under way.
    if (printing_) {
        player_.debug().line(QStringLiteral("[RufflePlayer] pages not printed: a print is under way"));
        return;
    }
    if (!action) {
        if (!printer().chosen()) {
            player_.debug().line(QStringLiteral("[RufflePlayer] nothing printed (no print job started)"));
            return;
        }
        sendToPrinter(images);
        return;
    }
    printing_ = true;
    const int round = ++round_;
    // The pictures are copied into the callback so they outlive this call. The new round makes the
    // answer stale if a drop() comes first.
    printer().choose(player_.window(), [this, round, images](bool chosen) {
        if (round != round_) {
            return;
        }
        printing_ = false;
        if (!chosen) {
            player_.debug().line(
                QStringLiteral("[RufflePlayer] nothing printed (%1)").arg(printer().problem()));
            return;
        }
        sendToPrinter(images);
    });
}

void PrintDuty::sendToPrinter(const QList<QByteArray>& pages) {
    const QString name =
        player_.movieName().isEmpty() ? QStringLiteral("QORV EBook Viewer") : player_.movieName();
    if (!printer().print(pages, player_.window(), name)) {
        player_.debug().line(QStringLiteral("[RufflePlayer] print failed (%1)").arg(printer().problem()));
        return;
    }
    // The resolution of the first page as it lies on the sheet.
    const QSizeF inches = printer().printableInches();
    const QSizeF first = QSizeF(QImage::fromData(pages.constFirst(), "PNG").size());
    // For example, a 1700 x 2200 picture on 8.5 x 11 printable inches scales to 8.5 inches wide,
    // giving 1700 / 8.5 = 200 dpi. std::max keeps the division finite when the first page does not
    // decode and its size is zero.
    const QSizeF onSheet = first.scaled(inches, Qt::KeepAspectRatio);
    player_.debug().line(QStringLiteral("[RufflePlayer] printed %1 page(s) on %2 (%3 x %4 pixels, %5 dpi)")
                             .arg(pages.size())
                             .arg(printer().printerName())
                             .arg(first.width())
                             .arg(first.height())
                             .arg(qRound(first.width() / std::max(0.01, onSheet.width()))));
}
