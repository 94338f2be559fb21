// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/links/LinkDuty.h"

#include "core/DebugOutput.h"
#include "core/Shell.h"
#include "player/links/BookLinks.h"
#include "player/page/PlayerWebProfile.h"

#include <QFileInfo>
#include <QUrl>

namespace {
// One shell for every LinkDuty in the program; while it is null, each link that would open is only
// logged.
Shell* linkShell = nullptr;
} // namespace

void LinkDuty::setShell(Shell* shell) {
    linkShell = shell;
}

// Only "open" is handled; a missing first argument gives an empty address, which is refused as not
// an address.
void LinkDuty::message(const QString& kind, const QJsonArray& args) {
    if (kind == QLatin1String("open")) {
        open(QUrl(args.at(0).toString()));
    }
}

// Every navigation is handed to open and answered true, whatever open did with it.
bool LinkDuty::navigation(const QUrl& url) {
    open(url);
    return true;
}

void LinkDuty::open(const QUrl& url) {
    DebugOutput& debug = player_.debug();
    const booklinks::Link link =
        booklinks::classify(url, player_.files(), PlayerWebProfile::instance().offline());
    // The log names the address as the page gave it, not the classified target.
    const QString shown = booklinks::forLog(url.toString());
    if (link.kind == booklinks::Kind::Refused) {
        debug.line(QStringLiteral("[RufflePlayer] link refused (%1): %2").arg(link.target, shown));
        return;
    }
    if (!linkShell) {
        debug.line(
            QStringLiteral("[RufflePlayer] link not opened (nothing opens links here): %1").arg(shown));
        return;
    }
    // A book file is opened with the "open" verb and its own folder as working directory; web and
    // mail addresses go to openUrl.
    const int result = link.kind == booklinks::Kind::BookFile
                           ? linkShell->open(QStringLiteral("open"), link.target, QString(),
                                             QFileInfo(link.target).absolutePath())
                           : linkShell->openUrl(link.target);
    // Above 32 counts as opened; any other nonzero result is logged with its number.
    if (result > 32) {
        debug.line(QStringLiteral("[RufflePlayer] link opened: %1").arg(booklinks::forLog(link.target)));
    } else if (result != 0) { // 0: refused by the bound on starts, which says so itself
        debug.line(QStringLiteral("[RufflePlayer] link not opened (%1): %2").arg(result).arg(shown));
    }
}
