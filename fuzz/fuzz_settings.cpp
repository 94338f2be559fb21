// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: the input is the file's bytes. Read in memory and from a real file the way the main
// window reads it, then interpreted the way the windows use the values.
#include "FuzzSupport.h"
#include "book/INIControllerUnit.h"
#include "book/IniFile.h"
#include "core/IntegerText.h"

#include <QFile>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::sandbox();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const IniFile ini = IniFile::fromBytes(bytes);
    static const char* const kLookups[][2] = {
        {"MainForm", "BorderStyle"},  {"ChildForm", "WindowState"},
        {"ChildForm", "Width"},       {"ChildForm", "Height"},
        {"ChildForm", "BorderStyle"}, {"ChildForm", "Scale"},
        {"mainform", "BORDERSTYLE"},  {"", ""},
    };
    for (const auto& lookup : kLookups) {
        static_cast<void>(ini.readString(QString::fromLatin1(lookup[0]), QString::fromLatin1(lookup[1]),
                                         QStringLiteral("default")));
    }
    // The first two lines of the input, trimmed of their brackets, as a section and a key of their own.
    const QList<QByteArray> lines = bytes.left(512).split('\n');
    if (lines.size() >= 2) {
        const QString section = QString::fromUtf8(lines[0].trimmed()).remove(QLatin1Char('[')).remove(']');
        const QString key = QString::fromUtf8(lines[1].left(lines[1].indexOf('=')));
        static_cast<void>(ini.readString(section, key.trimmed(), QString()));
    }

    const QString path = fuzzsupport::sandbox().app + QStringLiteral("/QORVViewer.ini");
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(bytes);
        }
    }
    INIController& settings = INIController::GetInstance();
    settings.LoadSettings(
        INIController::SettingsPathFor(fuzzsupport::sandbox().app + QStringLiteral("/QORVViewer")));
    // What a pop-up window makes of them.
    static_cast<void>(integertext::toIntOr(settings.GetChildFormWidth(), 1024));
    static_cast<void>(integertext::toIntOr(settings.GetChildFormHeight(), 700));
    static_cast<void>(settings.GetMainFormBorderStyle() == QLatin1String("bsNone"));
    static_cast<void>(settings.GetChildFormScale().size());
    return 0;
}
