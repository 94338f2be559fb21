// SPDX-License-Identifier: GPL-3.0-or-later
#include "book/INIControllerUnit.h"
#include "book/IniFile.h"
#include "core/CodePage.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Each case reads one key from bytes given to IniFile::fromBytes. Section and key names match
// without regard to case and with blanks trimmed, and one pair of matching quotes around a value
// is removed. The first of two duplicate keys or sections is the one read, and anything not found
// gives the default passed in. For example, in "first duplicate section wins" the later [a]
// holding j=3 is not merged into [A], so A/j reads as empty.
TEST(IniFile, ReadsLikeThePrivateProfileFunctions) {
    struct Case {
        const char* name;
        QByteArray file;
        QString section, key, expected;
    };
    const Case cases[] = {
        {"plain", "[ChildForm]\r\nWidth=800\r\n", "ChildForm", "Width", "800"},
        {"names ignore case", "[childform]\nWIDTH=800\n", "ChildForm", "Width", "800"},
        {"blanks trimmed", "  [ ChildForm ]  \n  Width  =  800  \n", "ChildForm", "Width", "800"},
        {"double quotes removed", "[A]\nk=\" x \"\n", "A", "k", " x "},
        {"single quotes removed", "[A]\nk='y'\n", "A", "k", "y"},
        {"unmatched quote kept", "[A]\nk=\"y\n", "A", "k", "\"y"},
        {"first duplicate key wins", "[A]\nk=1\nk=2\n", "A", "k", "1"},
        {"first duplicate section wins", "[A]\nk=1\n[B]\n[a]\nk=2\nj=3\n", "A", "j", ""},
        {"missing key", "[A]\nk=1\n", "A", "x", ""},
        {"missing section", "[A]\nk=1\n", "B", "k", ""},
        {"key outside a section is not read", "k=1\n[A]\n", "A", "k", ""},
        {"comment line", "[A]\n;k=1\nk=2\n", "A", "k", "2"},
        {"value case kept", "[MainForm]\nBorderStyle=BSNONE\n", "MainForm", "BorderStyle", "BSNONE"},
        {"equals inside a value", "[A]\nk=a=b\n", "A", "k", "a=b"},
        {"code page 949", QByteArray("[A]\nk=") + codepage::toNarrow(QStringLiteral("창")) + "\n", "A", "k",
         "창"},
        {"UTF-8 after a byte-order mark", "\xEF\xBB\xBF[A]\nk=\xEC\xB0\xBD\n", "A", "k", "창"},
        {"binary garbage", QByteArray("\x00\xff[\x01=", 5), "A", "k", ""},
    };
    // The case name goes with each failure, so a failing row names itself.
    for (const Case& c : cases) {
        EXPECT_EQ(IniFile::fromBytes(c.file).readString(c.section, c.key, QString()), c.expected) << c.name;
    }
}

// A value of 5000 characters reads back as only its first 2047.
TEST(IniFile, ValuesAreCutAt2047Characters) {
    const QByteArray longValue(5000, 'x');
    const QString read = IniFile::fromBytes("[A]\nk=" + longValue + "\n").readString("A", "k", QString());
    EXPECT_EQ(read.size(), 2047);
}

// GetInstance returns one shared object both times, so whatever is loaded here stays in it for any
// later test. The file also holds MainForm Width=5, which none of the six getters read.
TEST(INIController, LoadsTheSixKeysAndKeepsThemEmptyWithoutAFile) {
    QTemporaryDir tmp;
    INIController& ini = INIController::GetInstance();
    EXPECT_EQ(&ini, &INIController::GetInstance());
    QFile f(tmp.path() + "/QORVViewer.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[MainForm]\nBorderStyle=bsNone\nWidth=5\n[ChildForm]\nWindowState=wsMaximized\nWidth=800\n"
            "Height=600\nBorderStyle=bsDialog\nScale=noScale\n");
    f.close();
    // SettingsPathFor gives the same .ini beside the program whether or not the name ends in
    // ".exe": "/QORVViewer" and "/QORVViewer.exe" both give "/QORVViewer.ini".
    EXPECT_EQ(INIController::SettingsPathFor(tmp.path() + "/QORVViewer"), f.fileName());
    EXPECT_EQ(INIController::SettingsPathFor(tmp.path() + "/QORVViewer.exe"), f.fileName());
    ini.LoadSettings(f.fileName());
    EXPECT_EQ(ini.GetMainFormBorderStyle(), "bsNone");
    EXPECT_EQ(ini.GetChildFormWindowState(), "wsMaximized");
    EXPECT_EQ(ini.GetChildFormWidth(), "800");
    EXPECT_EQ(ini.GetChildFormHeight(), "600");
    EXPECT_EQ(ini.GetChildFormBorderStyle(), "bsDialog");
    EXPECT_EQ(ini.GetChildFormScale(), "noScale");

    // Loading a file that is not there empties every value loaded before it rather than keeping
    // them.
    ini.LoadSettings(tmp.path() + "/missing.ini");
    EXPECT_EQ(ini.GetMainFormBorderStyle(), "");
    EXPECT_EQ(ini.GetChildFormWidth(), "");
    EXPECT_EQ(ini.GetChildFormScale(), "");
}

// A book from a disc made on Windows may spell its settings file in any case.
TEST(INIController, FindsTheSettingsFileInAnyLetterCase) {
    QTemporaryDir tmp;
    QFile f(tmp.path() + "/BOOK.INI");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[MainForm]\nBorderStyle=bsNone\n");
    f.close();
    INIController& ini = INIController::GetInstance();
    // The path is asked for with "Book.exe" while the file on disk is "BOOK.INI", so
    // SettingsPathFor and LoadSettings together must reach the existing spelling for bsNone to be
    // read.
    ini.LoadSettings(INIController::SettingsPathFor(tmp.path() + "/Book.exe"));
    EXPECT_EQ(ini.GetMainFormBorderStyle(), "bsNone");
    // Loading a missing file empties the shared instance again, as the test above shows it does.
    ini.LoadSettings(tmp.path() + "/missing.ini");
}
