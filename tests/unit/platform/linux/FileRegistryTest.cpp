// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/FileRegistry.h"

#include "unit/fakes/QStringPrinting.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Hive = Registry::Hive;

// Each test writes registry.ini into its own temporary folder. value() builds a new FileRegistry
// for every lookup, so each lookup reads the file as it is stored at that moment.
class FileRegistryTest : public ::testing::Test {
protected:
    void store(const QByteArray& bytes) {
        QFile f(dir.path() + QStringLiteral("/registry.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // The result is nullopt when the key is absent. A key whose section has no default value
    // yields an empty QString instead, as the "Software\\Empty" case below checks.
    std::optional<QString> value(Hive hive, const char* key) {
        FileRegistry registry(dir.path() + QStringLiteral("/registry.ini"));
        return registry.defaultValue(hive, QString::fromUtf8(key));
    }
    QTemporaryDir dir;
};

TEST_F(FileRegistryTest, Format) {
    // The text mixes CRLF and LF line ends, ';' and '#' comment lines, long and short hive names,
    // a quoted value with doubled backslashes and escaped quotes, an unquoted value with spaces
    // around '=', a named value that is not the default, a key with a trailing backslash, and two
    // '@' lines in one section.
    store("Windows Registry Editor Version 5.00\r\n"
          "; a comment\r\n"
          "[HKEY_CURRENT_USER\\Software\\Adobe\\Acrobat Reader\\9.0\\InstallPath]\r\n"
          "@=\"C:\\\\AR\\\\Reader \\\"9\\\"\"\r\n"
          "[HKCR\\Software\\Adobe\\Acrobat\\Exe]\n"
          "\"Other\"=\"ignored\"\n"
          "@ = /opt/reader/acroread\n"
          "[HKEY_CLASSES_ROOT\\Software\\Empty\\]\n"
          "# no default value\n"
          "[HKEY_CURRENT_USER\\Software\\Later]\n"
          "@=first\n"
          "@=second\n");
    // The rules checked: key names match without regard to case and to a trailing backslash, the
    // hive must match, the first '@' in a section wins, and a parent key that has no section of
    // its own has no value.
    struct Case {
        Hive hive;
        const char* key;
        std::optional<QString> expected;
    } cases[] = {
        {Hive::CurrentUser, "Software\\Adobe\\Acrobat Reader\\9.0\\InstallPath",
         QStringLiteral("C:\\AR\\Reader \"9\"")},
        {Hive::CurrentUser, "software\\ADOBE\\acrobat reader\\9.0\\installpath\\",
         QStringLiteral("C:\\AR\\Reader \"9\"")},
        {Hive::ClassesRoot, "Software\\Adobe\\Acrobat Reader\\9.0\\InstallPath", std::nullopt},
        {Hive::ClassesRoot, "Software\\Adobe\\Acrobat\\Exe", QStringLiteral("/opt/reader/acroread")},
        {Hive::ClassesRoot, "Software\\Empty", QString()},
        {Hive::CurrentUser, "Software\\Later", QStringLiteral("first")},
        {Hive::CurrentUser, "Software", std::nullopt},
        {Hive::CurrentUser, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(value(c.hive, c.key), c.expected);
    }
}

TEST_F(FileRegistryTest, Utf16WithByteOrderMark) {
    const QString text = QStringLiteral("[HKEY_CURRENT_USER\\Software\\한글]\r\n@=\"값\"\r\n");
    // FF FE marks little-endian UTF-16. The string's code units are appended after it in memory
    // order, two bytes each.
    QByteArray bytes("\xff\xfe", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    store(bytes);
    EXPECT_EQ(value(Hive::CurrentUser, "Software\\한글"), QStringLiteral("값"));
}

// With no file stored yet there is no key. After that, a file just over 2 MiB is read as holding
// no keys, even though its first section defines the one asked for.
TEST_F(FileRegistryTest, MissingOrHugeFileHasNoKeys) {
    EXPECT_EQ(value(Hive::CurrentUser, "Software"), std::nullopt);
    store("[HKEY_CURRENT_USER\\Software]\n@=x\n" + QByteArray(2 * 1024 * 1024, '\n'));
    EXPECT_EQ(value(Hive::CurrentUser, "Software"), std::nullopt);
}

TEST(FileRegistryPath, FollowsXdgConfigHome) {
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/somewhere/config");
    // The path is formed as $XDG_CONFIG_HOME/qorv/registry.ini.
    EXPECT_EQ(FileRegistry::defaultPath(), QStringLiteral("/somewhere/config/qorv/registry.ini"));
    qunsetenv("XDG_CONFIG_HOME");
    // With the variable unset, the path falls back to .config under the home folder.
    EXPECT_EQ(FileRegistry::defaultPath(), QDir::homePath() + QStringLiteral("/.config/qorv/registry.ini"));
    // The variable is set back only when it held a value before the test. Otherwise it stays
    // unset, as it was.
    if (!saved.isNull()) {
        qputenv("XDG_CONFIG_HOME", saved);
    }
}

} // namespace
