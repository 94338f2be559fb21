// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "player/page/PlayerProtocol.h"

#include <QString>
#include <QUrl>

class ServedFiles;

// Where a movie's link (getURL, navigateToURL, a form it sends) leads. As the books' own player did for
// local movies, a web page goes to the reader's browser, a "mailto:" address to the mail program and a
// file of the book to the program that opens it; nothing a link names ever runs in or replaces the
// player's page, and nothing else leaves it.
namespace booklinks {

// The page has Ruffle write this before a "javascript:" address, so that Ruffle hands it on as any link
// instead of running it in the page (which it does for that scheme alone, whatever else it is told).
inline constexpr char kScriptPrefix[] = "qorv-refused:";

enum class Kind { Web, Mail, BookFile, Refused };

struct Link {
    Kind kind = Kind::Refused;
    // The address for Web and Mail, the native path of the file for BookFile, why it is refused otherwise.
    QString target;
};

// offline: links to the web and to mail are refused as well.
Link classify(const QUrl& url, const ServedFiles& files, bool offline);

using playerprotocol::forLog;

} // namespace booklinks
