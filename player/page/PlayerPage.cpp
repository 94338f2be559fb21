// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/page/PlayerPage.h"

#include "core/DebugOutput.h"

#include <utility>

PlayerPage::PlayerPage(QWebEngineProfile* profile, DebugOutput& debug,
                       std::function<void(const QUrl&)> navigation, QObject* parent)
    : QWebEnginePage(profile, parent), debug_(debug), navigation_(std::move(navigation)) {}

void PlayerPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                          int line, const QString& source) {
    // A link into a local file without a window (the page's own location) is stopped by the engine
    // before any navigation starts, and only said here: it is the link all the same.
    static const QLatin1String localLink("Not allowed to load local resource: ");
    if (level == ErrorMessageLevel && message.startsWith(localLink)) {
        navigation_(QUrl(message.mid(localLink.size())));
        return;
    }
    if (level == ErrorMessageLevel || qEnvironmentVariableIsSet("QORV_PLAYER_CONSOLE")) {
        // One substitution: a "%2" in the message must reach the log as it is.
        debug_.line(
            QStringLiteral("[RufflePlayer] page: %1 (%2:%3)").arg(message, source, QString::number(line)));
    }
}

bool PlayerPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    // Only the host loads the page (its glue, or the text of a problem).
    if (type == NavigationTypeTyped && isMainFrame) {
        return true;
    }
    navigation_(url);
    return false;
}
