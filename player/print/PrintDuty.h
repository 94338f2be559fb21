// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/page/PlayerDuty.h"

#include <QObject>
#include <QPointer>
#include <QWebEngineUrlRequestJob>
#include <memory>

class PagePrinter;

// A window's printing: the movie's print actions (made fscommands by PrintActions before the engine
// sees the movie), its PrintJob's start() (a request the page waits on), the menu's Print, and the
// pictures of the pages the page takes, which go to the printer the reader chooses (PagePrinter).
class PrintDuty : public QObject, public PlayerDuty {
    Q_OBJECT
public:
    explicit PrintDuty(PlayerPageAccess& player);
    ~PrintDuty() override;

    // Where a page asks for the print dialog of a movie's PrintJob.
    static constexpr const char* printPath = "/.qorv-print";

    QString name() const override { return QStringLiteral("print"); }
    void message(const QString& kind, const QJsonArray& args) override;
    bool command(const QString& command, const QString& args) override;
    void pageLost() override;
    void unloading() override;
    void released() override;

    // The pages one PrintJob takes; addPage() answers false past them.
    static constexpr int kMaxJobPages = 100;

private:
    // print(), printNum() and their bitmap forms: the target's picture is taken at once (the frame the
    // movie shows as it prints), then the reader chooses the printer. The movie plays on meanwhile.
    void printAction(const QString& target, const QString& area);
    void startPrintJob(QWebEngineUrlRequestJob* job);
    void printPages(const QString& token, const QJsonArray& pages, const QString& problem);
    void sendToPrinter(const QList<QByteArray>& pages);
    // Ends the print under way, if any, with a debug line saying why it printed nothing.
    void drop(const QString& why);
    PagePrinter& printer();

    PlayerPageAccess& player_;
    std::unique_ptr<PagePrinter> printer_;
    bool printing_ = false; // a print dialog is open or pages are on their way
    QString printed_;       // what is being printed, for the debug lines
    int round_ = 0;         // the pictures a page sends back belong to the print of this round
    QPointer<QWebEngineUrlRequestJob> start_; // a PrintJob's start() waiting for the dialog
};
