// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWebEnginePage>
#include <functional>

class DebugOutput;

// The player's web page. It passes the page's own errors (Ruffle reports its failures there) to the
// program's log, and keeps the page where the host put it: a navigation that a movie starts is handed on
// (to the links) and never followed.
class PlayerPage : public QWebEnginePage {
public:
    PlayerPage(QWebEngineProfile* profile, DebugOutput& debug, std::function<void(const QUrl&)> navigation,
               QObject* parent);

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    DebugOutput& debug_;
    std::function<void(const QUrl&)> navigation_;
};
