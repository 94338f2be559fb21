// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Environment.h"

// The process as a book opened from elsewhere sees it: the book's stand-in executable and the command
// line after the book's path. Everything that reads the application folder or the executable's name
// (page variables, settings file, copies, the movie search, the command-line hand-over) then reads the
// book's folder and the book's name. The rest comes from the real environment.
class BookEnvironment : public Environment {
public:
    BookEnvironment(Environment& real, QString executablePath, QStringList arguments)
        : real_(real), executablePath_(std::move(executablePath)), arguments_(std::move(arguments)) {}
    QString executablePath() const override { return executablePath_; }
    QStringList arguments() const override { return arguments_; }
    QString tempFolder() const override { return real_.tempFolder(); }
    QString programFilesFolder() const override { return real_.programFilesFolder(); }
    bool setCurrentFolder(const QString& folder) override { return real_.setCurrentFolder(folder); }
    QString currentFolder() const override { return real_.currentFolder(); }

private:
    Environment& real_;
    QString executablePath_;
    QStringList arguments_;
};
