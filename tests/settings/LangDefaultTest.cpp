/*
 * Tests the choice of default language file and "already running" message from a primary language
 * identifier, and the mapping from locale tags to those identifiers. The last test checks the
 * whole path from environment variables to the final choice. It does this by starting this
 * executable as a child for each case and parsing the single line the child prints.
 */
#include "settings/LangDefault.h"
#include "settings/SettingsComputedDefaults.h"
#include "sysinfo/SysinfoLanguage.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cstdio>

TEST(LangDefaultTest, PrimaryLanguageChoosesTheLanguageFile)
{
    const struct {
        uint32_t primary;
        const char* baseName;
    } cases[] = {
        {7, "LangDE"},  {10, "LangES"}, {12, "LangFR"}, {16, "LangIT"}, {17, "LangJP"}, {18, "LangKO"},
        {19, "LangNL"}, {21, "LangPL"}, {22, "LangPT"}, {25, "LangRU"}, {9, "LangEN"},  {4, "LangEN"},
        {0, "LangEN"},  {1023, "LangEN"},
    };
    // Identifiers without a file of their own, such as 4, 0 and 1023, fall back to LangEN.
    for (const auto& c : cases)
        EXPECT_EQ(GetDefaultLangDll(c.primary), QLatin1String(c.baseName)) << c.primary;
    // The second argument is the sublanguage. It does not change the file for 22, so both
    // Portuguese variants use LangPT.
    EXPECT_EQ(GetDefaultLangDll(22, 1), GetDefaultLangDll(22, 2)); // Brazil and Portugal
}

TEST(LangDefaultTest, AlreadyRunningMessageForEachLanguage)
{
    EXPECT_EQ(AlreadyRunningTextFor(9), QStringLiteral("ZTV has already started.\r\n\r\n"
                                                       "Only one instance at a time can be executed."));
    EXPECT_EQ(AlreadyRunningTextFor(7), QStringLiteral("ZTV wird bereits ausgeführt.\r\n\r\n"
                                                       "Es kann jeweils nur eine Instanz ausgeführt werden."));
    EXPECT_EQ(AlreadyRunningTextFor(16), QStringLiteral("ZTV si è appena avviato,\r\n\r\n"
                                                        "È possibile eseguire una sola istanza per volta."));
    EXPECT_EQ(AlreadyRunningTextFor(1023), AlreadyRunningTextFor(9));
    // Each language with a file of its own has a message of its own.
    QStringList seen;
    // Ten languages with their own file plus English. Each message must contain exactly one blank
    // line and differ from every earlier one; the Portuguese one begins with "O ZTV".
    for (const uint32_t primary : {7u, 10u, 12u, 16u, 17u, 18u, 19u, 21u, 22u, 25u, 9u}) {
        const QString text = AlreadyRunningTextFor(primary);
        EXPECT_TRUE(text.startsWith(QStringLiteral("ZTV")) || text.startsWith(QStringLiteral("O ZTV"))) << primary;
        EXPECT_EQ(text.count(QStringLiteral("\r\n\r\n")), 1) << primary;
        EXPECT_FALSE(seen.contains(text)) << primary;
        seen << text;
    }
}

TEST(LangDefaultTest, LanguageTagsMapToPrimaryIdentifiers)
{
    const struct {
        const char* tag;
        int32_t primary;
    } cases[] = {
        {"de-DE", 7},   {"pt_BR.UTF-8", 22}, {"pt-PT", 22}, {"ja", 17}, {"zh-Hans-CN", 4}, {"en-US", 9},
        {"C", 9},       {"nb-NO", 20},       {"ru_RU.KOI8-R", 25},     {"sr@latin", 26},  {"xx", 0},
        {"", 0},
    };
    // Tags may use a hyphen or an underscore, an encoding suffix after '.' or a modifier after
    // '@'. "C" maps to 9, and an unknown or empty tag maps to 0.
    for (const auto& c : cases)
        EXPECT_EQ(PrimaryLanguageIdOf(QLatin1String(c.tag)), c.primary) << c.tag;
}

// Qt reads the language variables once per process, so each case runs in a
// child: this test executable again, printing what it chose.
TEST(LangDefaultTest, UserInterfaceLanguageChoosesTheDefaults)
{
    // Child branch. The message is printed as hex because it holds \r\n and non-ASCII letters,
    // which would break the single line and the '|' split.
    if (qEnvironmentVariableIsSet("ZT_LANG_CHILD")) {
        std::printf("CHOICE %s|%s|%s\n", qPrintable(GetUILanguageText()), qPrintable(DefaultLangDll()),
                    GetAlreadyRunningText().toUtf8().toHex().constData());
        return;
    }
    // identifiers shows primary then sublanguage in hex, for example 0x16 = 22 for Portuguese. In
    // the third case, LANGUAGE's first entry sv_SE (0x1D = 29) wins over LC_MESSAGES, and since it
    // has no file the choice is LangEN.
    const struct {
        const char* language; // LANGUAGE, or null to leave it unset
        const char* messages; // LC_MESSAGES
        const char* identifiers;
        const char* langDll;
        uint32_t primary;
    } cases[] = {
        {"de_DE", "en_US.UTF-8", "0x07 0x01", "LangDE", 7},
        {nullptr, "pt_BR.UTF-8", "0x16 0x01", "LangPT", 22},
        {"sv_SE:fr_FR", "fr_FR.UTF-8", "0x1D 0x01", "LangEN", 29},
        {"ja", "C", "0x11 0x01", "LangJP", 17},
        {nullptr, "C", "0x09 0x01", "LangEN", 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifiers);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ZT_LANG_CHILD"), QStringLiteral("1"));
        // LC_ALL overrides LC_MESSAGES, so it and LANG are removed. This leaves only the case's
        // own variables to decide.
        environment.remove(QStringLiteral("LC_ALL"));
        environment.remove(QStringLiteral("LANG"));
        environment.remove(QStringLiteral("LANGUAGE"));
        if (c.language)
            environment.insert(QStringLiteral("LANGUAGE"), QString::fromLatin1(c.language));
        environment.insert(QStringLiteral("LC_MESSAGES"), QString::fromLatin1(c.messages));
        QProcess child;
        child.setProcessEnvironment(environment);
        // The filter makes the child run just this test, taking the child branch above.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=LangDefaultTest.UserInterfaceLanguageChoosesTheDefaults")});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QString output = QString::fromUtf8(child.readAllStandardOutput());
        const qsizetype at = output.indexOf(QStringLiteral("CHOICE "));
        ASSERT_GE(at, 0) << output.toStdString();
        // at + 7 skips "CHOICE ", and the rest up to the newline is split into the three fields.
        const QStringList choice = output.mid(at + 7).section(QLatin1Char('\n'), 0, 0).split(QLatin1Char('|'));
        ASSERT_EQ(choice.size(), 3);
        EXPECT_EQ(choice[0], QLatin1String(c.identifiers));
        EXPECT_EQ(choice[1], QLatin1String(c.langDll));
        EXPECT_EQ(QString::fromUtf8(QByteArray::fromHex(choice[2].toLatin1())), AlreadyRunningTextFor(c.primary));
    }
}
