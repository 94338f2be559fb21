// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/print/PrintDuty.h"

#include "core/DebugOutput.h"
#include "player/page/PlayerWebProfile.h"
#include "player/print/PagePrinter.h"
#include "player/print/PrintActions.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QWebEngineUrlRequestJob>
#include <algorithm>

PrintDuty::PrintDuty(PlayerPageAccess& player) : player_(player) {
    // Every movie the engine gets has its print actions made fscommands, also one read from the web.
    static const bool filtered = [] {
        PlayerWebProfile::instance().addMovieFilter(&printactions::rewrite);
        return true;
    }();
    static_cast<void>(filtered);
    player.addEndpoint(QLatin1String(printPath),
                       [this](QWebEngineUrlRequestJob* job) { startPrintJob(job); });
}

PrintDuty::~PrintDuty() = default;

bool PrintDuty::command(const QString& command, const QString& args) {
    const auto print = printactions::fromCommand(command);
    if (!print) {
        return false;
    }
    static const char* const areas[] = {"movie", "frame", "max"};
    printAction(printactions::targetOf(args), QLatin1String(areas[static_cast<int>(print->area)]));
    return true;
}

void PrintDuty::message(const QString& kind, const QJsonArray& args) {
    // Both come from inside the page's call; the dialog waits for a turn of the event loop of its own.
    if (kind == QLatin1String("captured")) {
        const QString token = args.at(0).toString();
        const QJsonArray pages = args.at(1).toArray();
        const QString problem = args.at(2).toString();
        QTimer::singleShot(0, this, [this, token, pages, problem] { printPages(token, pages, problem); });
    } else if (kind == QLatin1String("menu")) {
        // The menu's Print: the frame shown, the whole stage.
        QTimer::singleShot(0, this,
                           [this] { printAction(QStringLiteral("_level0"), QStringLiteral("movie")); });
    }
}

PagePrinter& PrintDuty::printer() {
    if (!printer_) {
        printer_ = std::make_unique<PagePrinter>();
    }
    return *printer_;
}

void PrintDuty::printAction(const QString& target, const QString& area) {
    if (printing_) {
        player_.debug().line(
            QStringLiteral("[RufflePlayer] print of %1 not started: a print is under way").arg(target));
        return;
    }
    printing_ = true;
    const QSizeF paper = printer().printableInches();
    const QJsonObject request{
        {QStringLiteral("token"), QStringLiteral("action")},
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
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    printing_ = true;
    QPointer<QWebEngineUrlRequestJob> request(job);
    QTimer::singleShot(0, this, [this, request] {
        QPointer<PrintDuty> self(this);
        const bool chosen = printer().choose(player_.window());
        if (!self) {
            return;
        }
        printing_ = false;
        if (!chosen) {
            player_.debug().line(
                QStringLiteral("[RufflePlayer] print job not started (%1)").arg(printer().problem()));
        }
        if (!request) {
            return;
        }
        if (!chosen) {
            request->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        auto* answer = new QBuffer(request);
        answer->setData(QJsonDocument(printer().paper()).toJson(QJsonDocument::Compact));
        request->reply("application/json", answer);
    });
}

void PrintDuty::printPages(const QString& token, const QJsonArray& pages, const QString& problem) {
    const bool action = token == QLatin1String("action");
    if (action) {
        printing_ = false;
    }
    QList<QImage> images;
    bool anything = false;
    for (const auto& page : pages) {
        images.append(QImage::fromData(QByteArray::fromBase64(page.toString().toLatin1()), "PNG"));
        anything = anything || !images.constLast().isNull();
    }
    if (!problem.isEmpty() || !anything) {
        player_.debug().line(
            QStringLiteral("[RufflePlayer] nothing printed (%1)")
                .arg(problem.isEmpty() ? QStringLiteral("the pages show nothing") : problem));
        return;
    }
    if (printing_) {
        player_.debug().line(QStringLiteral("[RufflePlayer] pages not printed: a print is under way"));
        return;
    }
    printing_ = true;
    QPointer<PrintDuty> self(this);
    if (action ? !printer().choose(player_.window()) : !printer().chosen()) {
        if (self) {
            printing_ = false;
            player_.debug().line(
                QStringLiteral("[RufflePlayer] nothing printed (%1)")
                    .arg(action ? printer().problem() : QStringLiteral("no print job started")));
        }
        return;
    }
    if (!self) {
        return;
    }
    const QString name =
        player_.movieName().isEmpty() ? QStringLiteral("QORV EBook Viewer") : player_.movieName();
    const bool printed = printer().print(images, player_.window(), name);
    if (!self) {
        return;
    }
    printing_ = false;
    if (!printed) {
        player_.debug().line(QStringLiteral("[RufflePlayer] print failed (%1)").arg(printer().problem()));
        return;
    }
    // The resolution of the first page as it lies on the sheet.
    const QSizeF inches = printer().printableInches();
    const QSizeF first = QSizeF(images.constFirst().size());
    const QSizeF onSheet = first.scaled(inches, Qt::KeepAspectRatio);
    player_.debug().line(QStringLiteral("[RufflePlayer] printed %1 page(s) on %2 (%3 x %4 pixels, %5 dpi)")
                             .arg(images.size())
                             .arg(printer().printerName())
                             .arg(first.width())
                             .arg(first.height())
                             .arg(qRound(first.width() / std::max(0.01, onSheet.width()))));
}
