// SPDX-License-Identifier: GPL-3.0-or-later
#include "book/INIControllerUnit.h"

#include "book/IniFile.h"
#include "core/NativePath.h"

#include <QCoreApplication>
#include <QFileInfo>

// A function-local static: built on the first call and shared by every later call, and C++ makes
// that first construction run once even across threads.
INIController& INIController::GetInstance() {
    static INIController instance;
    return instance;
}

// Only a dot inside the file name counts as the extension. "/opt/x/book.exe" gives
// "/opt/x/book.ini", and "/opt/x/run" gives "/opt/x/run.ini".
QString INIController::SettingsPathFor(const QString& executablePath) {
    const QFileInfo info(executablePath);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    return info.path() + QLatin1Char('/') + base + QStringLiteral(".ini");
}

void INIController::LoadSettings() {
    LoadSettings(SettingsPathFor(QCoreApplication::applicationFilePath()));
}

// Every field is overwritten, defaulting to empty, so loading a file that lacks a key clears any
// value an earlier load gave it.
void INIController::LoadSettings(const QString& iniPath) {
    const IniFile ini(nativepath::toNative(iniPath));
    const QString none;
    MainFormBorderStyle = ini.readString(QStringLiteral("MainForm"), QStringLiteral("BorderStyle"), none);
    ChildFormWindowState = ini.readString(QStringLiteral("ChildForm"), QStringLiteral("WindowState"), none);
    ChildFormWidth = ini.readString(QStringLiteral("ChildForm"), QStringLiteral("Width"), none);
    ChildFormHeight = ini.readString(QStringLiteral("ChildForm"), QStringLiteral("Height"), none);
    ChildFormBorderStyle = ini.readString(QStringLiteral("ChildForm"), QStringLiteral("BorderStyle"), none);
    ChildFormScale = ini.readString(QStringLiteral("ChildForm"), QStringLiteral("Scale"), none);
}
