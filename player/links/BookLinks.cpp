// SPDX-License-Identifier: GPL-3.0-or-later
#include "player/links/BookLinks.h"

#include "player/page/ServedFiles.h"

namespace booklinks {

// The scheme is lowered first, so "HTTPS:" is treated as "https"; a scheme named nowhere below, an
// empty one included, ends refused, and target then holds the reason.
Link classify(const QUrl& url, const ServedFiles& files, bool offline) {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
        scheme == QLatin1String("mailto")) {
        if (offline) {
            return {Kind::Refused, QStringLiteral("the viewer is offline")};
        }
        // A web address needs a host, so "http:page" is refused; a "mailto:" address only has to
        // be valid.
        if (!url.isValid() || (scheme != QLatin1String("mailto") && url.host().isEmpty())) {
            return {Kind::Refused, QStringLiteral("not a valid address")};
        }
        return {scheme == QLatin1String("mailto") ? Kind::Mail : Kind::Web, url.toString(QUrl::FullyEncoded)};
    }
    if (scheme == QLatin1String("file")) {
        if (!url.host().isEmpty() && url.host() != QLatin1String("localhost")) {
            return {Kind::Refused, QStringLiteral("a file of another machine")};
        }
        const ServedFiles::Result found = files.resolveInBook(url.path(QUrl::FullyDecoded));
        switch (found.status) {
        case ServedFiles::Status::Served:
            return {Kind::BookFile, found.file};
        case ServedFiles::Status::Missing:
            return {Kind::Refused, QStringLiteral("the book has no such file")};
        case ServedFiles::Status::Refused:
            // Refused falls out of the switch to the shared refusal below, as would any status the
            // switch does not name.
            break;
        }
        return {Kind::Refused, QStringLiteral("a file outside the book")};
    }
    const QString prefix = QString::fromLatin1(kScriptPrefix);
    // "qorv-refused:javascript:x" parses with the scheme "qorv-refused", which with its colon
    // equals the whole prefix.
    if (scheme + QLatin1Char(':') == prefix) {
        return {Kind::Refused, QStringLiteral("a script")};
    }
    return {Kind::Refused, scheme.isEmpty() ? QStringLiteral("not an address")
                                            : QStringLiteral("the scheme %1: is not opened").arg(scheme)};
}

} // namespace booklinks
