/*
 * Checks how the start file, a file of numbered keys under one named section, is read into
 * TStartFileParams and turned into a report. readFixture writes raw bytes under the test home and
 * parses them with ReadStartFileAt, so every case goes through the same parser a real start uses.
 * GetStartFileReport then joins the parsed flags with the raw text that was kept. The last test
 * puts the file under a redirected system root and calls ReadStartFile, whose deletion keys act on
 * the working folder and the registry.
 */
#include "AppTestHome.h"

#include "app/InitExeStartFile.h"
#include "app/LibSpec.h"
#include "platform/Registry.h"
#include "support/SystemRoot.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

namespace {

using apptest::homePath;
using apptest::writeFile;

// Parses with the section name the program itself looks for, so a fixture only needs the header
// from section() to count as valid.
TStartFileParams readFixture(const QByteArray& bytes)
{
    const QString path = homePath() + QStringLiteral("/startfiles/ztv.ini");
    writeFile(path, bytes);
    return ReadStartFileAt(path, GetStartFileSection());
}

QByteArray section()
{
    // The header is the section name as Latin-1 bytes, ending in CRLF; the lower-case case below
    // shows the name is matched whatever its case.
    return "[" + GetStartFileSection().toLatin1() + "]\r\n";
}

TEST(StartFile, FlagsOfTheValidSection)
{
    struct Case {
        QByteArray bytes;
        bool valid;
        bool debug;
        int32_t level;
        const char* what;
    };
    const QByteArray s = section();
    // Going by the report test, 5397 is DebugMode, 3483 LogLevel and 3960 LogNoCrypt. LogLevel -1
    // means unset or refused: 7 and -5 fall back to -1, while 0 is kept.
    const Case cases[] = {
        {s + "5397=1\r\n3483=3\r\n", true, true, 3, "plain"},
        {"[" + GetStartFileSection().toLower().toLatin1() + "]\n5397=1\n", true, true, -1,
         "a lower-case header, LF lines"},
        {s + "5397=yes\r\n", true, false, -1, "yes is no integer"},
        {s + "5397=-2\r\n3483=0\r\n", true, true, 0, "any integer but 0 is on; level 0 logs nothing"},
        {s + "3483=7\r\n", true, false, -1, "a level the logger does not know is the default"},
        {s + "3483=-5\r\n", true, false, -1, "so is a negative one"},
        {"[ABCDEF]\r\n5397=1\r\n", false, false, -1, "another version's section"},
        {s, false, false, -1, "an empty section"},
        {"5397=1\r\n", false, false, -1, "no section"},
        {s + "5397=1\r\n5397=0\r\n" + s + "5397=0\r\n", true, true, -1, "repeated keys: the first wins"},
        {s + "; 5397=1\r\n", false, false, -1, "a comment is no key"},
        {s + "5397=\"1\"\r\n3483 = 2 \r\n", true, true, 2, "quotes and blanks around values"},
    };
    // StartFileFound holds in every case because the file exists. ValidSection also needs a key in
    // the section, as the empty and comment-only cases show.
    for (const Case& c : cases) {
        const TStartFileParams p = readFixture(c.bytes);
        EXPECT_TRUE(p.StartFileFound) << c.what;
        EXPECT_EQ(p.ValidSection, c.valid) << c.what;
        EXPECT_EQ(p.DebugMode, c.debug) << c.what;
        EXPECT_EQ(p.LogLevel, c.level) << c.what;
        EXPECT_EQ(p.FileContent, QString::fromLatin1(c.bytes)) << "kept for the log: " << c.what;
    }
}

TEST(StartFile, EveryTextEncodingIsRead)
{
    const QString text = QString::fromLatin1(section()) + QStringLiteral("3960=1\r\n; caf\u00E9\r\n");
    // The same text three ways: UTF-16 after an FF FE byte-order mark, UTF-8 after its BOM, and
    // Windows-1252 bytes with no mark. FileContent matches only if the é is decoded right each
    // time.
    QByteArray utf16("\xFF\xFE", 2);
    // Appends the string's raw code units after the mark, two bytes per unit.
    utf16 += QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    const QByteArray utf8Bom = "\xEF\xBB\xBF" + text.toUtf8();
    const QByteArray cp1252 = section() + "3960=1\r\n; caf\xE9\r\n";
    for (const QByteArray& bytes : {utf16, utf8Bom, cp1252}) {
        const TStartFileParams p = readFixture(bytes);
        EXPECT_TRUE(p.ValidSection);
        EXPECT_TRUE(p.LogNoCrypt);
        EXPECT_EQ(p.FileContent, text);
    }
}

TEST(StartFile, DamagedFilesGiveDefaultsAndAReport)
{
    QByteArray binary(4096, '\0');
    // Fills 4096 bytes that vary with their position, so NULs and high bytes are mixed in with no
    // text pattern.
    for (int i = 0; i < binary.size(); ++i)
        binary[i] = char(i * 131 + 7);
    // A value of 2^20 digits. It is cut to INI length, so DebugMode stays off, and the 3960 key on
    // the line after it must still be read.
    const QByteArray longLine = section() + "5397=" + QByteArray(1 << 20, '1') + "\r\n3960=1\r\n";
    // The third input puts NULs inside the section, ahead of a CrashMode key.
    for (const QByteArray& bytes : {binary, longLine, section() + QByteArray(3, '\0') + "\r\n9620=1"}) {
        const TStartFileParams p = readFixture(bytes);
        EXPECT_TRUE(p.StartFileFound);
        EXPECT_FALSE(p.DebugMode) << "a value longer than an INI value is cut, and is then no integer";
        // No damaged input may switch on any deletion key.
        EXPECT_FALSE(p.RegistryDelete || p.PgmDataDelete || p.AppDataDelete);
    }
    EXPECT_TRUE(readFixture(longLine).LogNoCrypt) << "the lines after a long one are still read";

    // A folder where the file should be cannot be read as one.
    const QString folder = homePath() + QStringLiteral("/startfiles/folder.ini");
    // mkpath makes a folder at the .ini path. The path exists, but reading it fails, so ReadError
    // is nonzero and the report shows it.
    QDir().mkpath(folder);
    const TStartFileParams unreadable = ReadStartFileAt(folder, GetStartFileSection());
    EXPECT_TRUE(unreadable.StartFileFound);
    EXPECT_FALSE(unreadable.ValidSection);
    EXPECT_NE(unreadable.ReadError, 0u);
    EXPECT_TRUE(GetStartFileReport(unreadable).contains(QStringLiteral("ReadError=")));

    const TStartFileParams missing = ReadStartFileAt(homePath() + QStringLiteral("/none.ini"), GetStartFileSection());
    EXPECT_FALSE(missing.StartFileFound);
    EXPECT_EQ(missing.LogLevel, -1);
    // A missing file reports only the found flag, with a trailing tab and no content block.
    EXPECT_EQ(GetStartFileReport(missing), QStringLiteral("StartFileFound=0\t"));
}

TEST(StartFile, ReportListsTheFlagsAndTheContent)
{
    // 7196=0 is present but off. 9620=5 shows that CrashMode prints as 1 for any nonzero value,
    // while LogLevel keeps its number. The raw bytes follow the separator line.
    const QByteArray bytes = section() + "7196=0\r\n3483=1\r\n9620=5\r\n";
    EXPECT_EQ(GetStartFileReport(readFixture(bytes)),
              QStringLiteral("StartFileFound=1\tValidSection=1\r\nRegistryDelete (7196)=0\r\nPgmDataDelete (7263)=0\r\n"
                             "AppDataDelete (7319)=0\r\nLogNoCrypt (3960)=0\r\nLogLevel (3483)=1\r\n"
                             "DebugMode (5397)=0\r\nCrashMode (9620)=1\r\n\r\nFile Content:\r\n=============\r\n")
                  + QString::fromLatin1(bytes));
}

TEST(StartFile, DeletionKeysSpareTheStorageFolder)
{
    apptest::resetWorkingState();
    // SystemRoot redirects the system folders into this temporary tree, so ReadStartFile finds
    // /etc/ztv.ini there. All three deletion keys are on.
    zt::test::SystemTree root;
    zt::test::SystemRoot systemRoot(root.path());
    root.write(QStringLiteral("/etc/ztv.ini"), section() + "7196=1\r\n7263=1\r\n7319=1\r\n");

    writeFile(GetStorageDir() + QStringLiteral("/kept.txt"), "mine");
    writeFile(GetCacheDir(QStringLiteral("THUMB/Image/00/t.png")), "t");
    writeFile(GetWorkingDir() + QStringLiteral("/Logs.zip"), "z");
    writeFile(GetExtraLibFolder() + QStringLiteral("/lib.so"), "l");
    {
        Registry registry(Registry::Access::All);
        ASSERT_TRUE(registry.openKey(GetRegistryKey() + QStringLiteral("\\Misc"), true));
        registry.writeInt32(QStringLiteral("Value"), 1);
    }

    // Afterwards only Storage is left in the working folder, and its kept.txt is untouched. The
    // extra library folder is gone, and the whole registry key is removed, not just Misc.
    ReadStartFile();
    EXPECT_TRUE(StartFileParams().ValidSection);
    EXPECT_EQ(apptest::readFile(GetStorageDir() + QStringLiteral("/kept.txt")), "mine");
    EXPECT_EQ(QDir(GetWorkingDir()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
              QStringList{QStringLiteral("Storage")});
    EXPECT_FALSE(QFileInfo::exists(GetExtraLibFolder()));
    EXPECT_FALSE(Registry(Registry::Access::Read).keyExists(GetRegistryKey()));
}

} // namespace
