// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Dialogs.h"

#include <QStringList>
#include <deque>

// Scripted answers, and a record of what was shown ("saveFile(filter|name)", "showMessage(text)", ...).
// A dialog without a scripted answer is cancelled; a question without one is answered Yes.
class FakeDialogs : public Dialogs {
public:
    // Records the dialog's object name, filter and current file name, then takes one scripted
    // answer. A nullopt entry is used up and cancels; an empty queue cancels without using
    // anything. A real answer is written back into dialog.fileName, so the caller's dialog state
    // keeps the chosen name.
    std::optional<QString> saveFile(SaveDialogState& dialog) override {
        shown << QStringLiteral("saveFile(%1|%2|%3)").arg(dialog.objectName, dialog.filter, dialog.fileName);
        if (saveAnswers.empty() || !saveAnswers.front().has_value()) {
            if (!saveAnswers.empty()) {
                saveAnswers.pop_front();
            }
            return std::nullopt;
        }
        dialog.fileName = *saveAnswers.front();
        saveAnswers.pop_front();
        return dialog.fileName;
    }
    // Same queue rule as saveFile, but no dialog state is changed.
    std::optional<QString> chooseFolder() override {
        shown << QStringLiteral("chooseFolder()");
        if (folderAnswers.empty() || !folderAnswers.front().has_value()) {
            if (!folderAnswers.empty()) {
                folderAnswers.pop_front();
            }
            return std::nullopt;
        }
        const QString folder = *folderAnswers.front();
        folderAnswers.pop_front();
        return folder;
    }
    void showMessage(const QString& text) override { shown << QStringLiteral("showMessage(%1)").arg(text); }
    void information(const QString& text) override { shown << QStringLiteral("information(%1)").arg(text); }
    void error(const QString& text) override { shown << QStringLiteral("error(%1)").arg(text); }
    // An empty queue answers true.
    bool askYesNo(const QString& text) override {
        shown << QStringLiteral("askYesNo(%1)").arg(text);
        if (yesNoAnswers.empty()) {
            return true;
        }
        const bool answer = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return answer;
    }
    void errorBox(const QString& caption, const QString& message) override {
        shown << QStringLiteral("errorBox(%1|%2)").arg(caption, message);
    }
    // An empty queue answers Cancel.
    RunOrSave runOrSave() override {
        shown << QStringLiteral("runOrSave()");
        if (runOrSaveAnswers.empty()) {
            return RunOrSave::Cancel;
        }
        const RunOrSave answer = runOrSaveAnswers.front();
        runOrSaveAnswers.pop_front();
        return answer;
    }

    // Each dialog call in order, as one formatted line, for example "saveFile(name|filter|file)".
    QStringList shown;
    // Each entry answers one saveFile call in order; a nullopt entry stands for the user
    // cancelling.
    std::deque<std::optional<QString>> saveAnswers;
    std::deque<std::optional<QString>> folderAnswers;
    std::deque<bool> yesNoAnswers;
    std::deque<RunOrSave> runOrSaveAnswers;
};
