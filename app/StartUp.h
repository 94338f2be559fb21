// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <optional>

class QCoreApplication;

// What happens before the main window exists: the program's own translations, a quiet log, the
// --help and --version texts, asking the reader for a book and telling them a path holds none.
namespace startup {

// Before the application object: keeps Qt's and the web engine's chatter off standard error unless
// QT_LOGGING_RULES asks for it.
void quietLogging();

// The program's texts in Korean under a ko_* locale, English otherwise; Qt's own texts in the reader's
// language wherever Qt has a translation. Texts the books rely on are never translated.
void installTranslations(QCoreApplication& app);

QString helpText();
// The version, the copyright and the licence.
QString versionText();

// The open dialog for a book, starting in folder (the last folder used when empty); the chosen path, or
// nothing when the reader cancels.
std::optional<QString> askForBook(const QString& folder);

// The message for a path that names no book, shown in a box and written to standard error.
QString noBookText(const QString& path);
void showNoBook(const QString& path);

// The program's own icon, for the window and the task bar when the book brings none.
QString iconResource();

} // namespace startup
