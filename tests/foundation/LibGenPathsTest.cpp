#include "foundation/LibGenPaths.h"
#include "foundation/WinCharReplacement.h"
#include "platform/FileNames.h"
#include "platform/WinErrors.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace {

TEST(LibGenPaths, ExeFileAndFolder)
{
    const QString exe = GetExeFileName();
    // The name is compared in canonical form, so links and relative parts in the launch path are
    // resolved.
    EXPECT_EQ(exe, QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    EXPECT_EQ(GetExeFolder() + "/" + QFileInfo(exe).fileName(), exe);
}

TEST(LibGenPaths, LeadingPathLevels)
{
    // Levels count from the leading slash: 2 keeps '/home' and 3 keeps '/home/ann'. More levels
    // than the path holds give the whole path, and 0 gives empty.
    EXPECT_EQ(LeadingPathLevels("/home/ann/.config", 2), "/home");
    EXPECT_EQ(LeadingPathLevels("/home/ann/.config", 3), "/home/ann");
    EXPECT_EQ(LeadingPathLevels("/home/ann/.config", 9), "/home/ann/.config");
    EXPECT_EQ(LeadingPathLevels("/home/ann/.config", 0), "");
}

TEST(LibGenPaths, MatchPathToFolder)
{
    // mode0, mode1 and mode2 hold the expected results for modes 0, 1 and 2. The rows show that
    // mode 0 matches the folder itself, mode 1 the folder or anything inside it, and mode 2 only
    // what lies inside.
    const struct {
        const char* folder;
        const char* path;
        bool mode0, mode1, mode2;
    } cases[] = {
        {"/data", "/data/x", false, true, true},
        {"/data", "/data", true, true, false},
        {"/data", "/database", false, false, false},
        {"/data", "/Data/x", false, false, false}, // paths keep their case
        {"/", "/x", false, true, true},            // the root keeps its separator
        {"/", "/", true, true, false},
        {"/data/", "/data/x", false, true, true},
    };
    for (const auto& c : cases) {
        // None of these rows may depend on the last argument, so each row is checked with both
        // values.
        for (bool exact : {false, true}) {
            EXPECT_EQ(MatchPathToFolder(c.folder, c.path, 0, exact), c.mode0) << c.folder << " " << c.path;
            EXPECT_EQ(MatchPathToFolder(c.folder, c.path, 1, exact), c.mode1) << c.folder << " " << c.path;
            EXPECT_EQ(MatchPathToFolder(c.folder, c.path, 2, exact), c.mode2) << c.folder << " " << c.path;
        }
    }
    // A mode above 2 matches nothing, not even an identical path.
    EXPECT_FALSE(MatchPathToFolder("/data", "/data", 3, true));
}

TEST(LibGenPaths, CompareTextNoCase)
{
    EXPECT_EQ(CompareTextNoCase("Photo", "pHOTO"), 0);
    // On a difference the result is the gap between the first unequal characters, here 'c' - 'd' =
    // -1; a longer text with an equal start sorts after the shorter one.
    EXPECT_EQ(CompareTextNoCase("abc", "abd"), 'c' - 'd');
    // Accented capitals fold as well, so the comparison is not limited to ASCII.
    EXPECT_EQ(CompareTextNoCase("ÉTÉ", "été"), 0);
    EXPECT_GT(CompareTextNoCase("abcd", "ABC"), 0);
    EXPECT_LT(CompareTextNoCase("", "a"), 0);
}

TEST(LibGenPaths, RecycleBinFolders)
{
    zt::test::TempHome home;
    const QString trash = home.path() + "/.local/share/Trash";
    // The trash folder under the home counts by its full path, but its 'files' subfolder does not.
    EXPECT_TRUE(IsRecycleBinPath(trash));
    EXPECT_TRUE(IsRecycleBinFolder(home.path() + "/.local/share", "Trash"));
    EXPECT_TRUE(IsRecycleBinFolder(home.path() + "/.local/share/", "Trash"));
    EXPECT_FALSE(IsRecycleBinPath(trash + "/files"));

    // "/" is always a mount root.
    EXPECT_TRUE(IsRecycleBinPath("/$RECYCLE.BIN"));
    // On a mount root, '.Trash' and '.Trash-1000' qualify, while '.Trash-' followed by 'x' or by
    // nothing does not.
    EXPECT_TRUE(IsRecycleBinPath("/.Trash-1000"));
    EXPECT_TRUE(IsRecycleBinPath("/.Trash"));
    // The name is matched without regard to case: '$RECYCLE.BIN' and '$Recycle.Bin' both count.
    EXPECT_TRUE(IsRecycleBinFolder("/", "$Recycle.Bin"));
    EXPECT_FALSE(IsRecycleBinPath("/$Recycle.Bin/S-1-5"));
    EXPECT_FALSE(IsRecycleBinPath("/.Trash-x"));
    EXPECT_FALSE(IsRecycleBinPath("/.Trash-"));
    // The same names away from a mount root are ordinary folders.
    EXPECT_FALSE(IsRecycleBinPath(home.path() + "/$Recycle.Bin"));
    EXPECT_FALSE(IsRecycleBinFolder(home.path(), ".Trash-1000"));
    EXPECT_FALSE(IsRecycleBinPath(""));
}

TEST(LibGenPaths, NearestExistingFolder)
{
    zt::test::TempHome home;
    ASSERT_TRUE(QDir().mkpath(home.path() + "/a/b"));
    ASSERT_EQ(::symlink("a", platform::nameToBytes(home.path() + "/link").constData()), 0);
    // An existing path comes back unchanged. For a missing one, the deepest existing parent is
    // returned, so '/a/x/y/z' gives '/a'.
    EXPECT_EQ(NearestExistingFolder(home.path() + "/a/b"), home.path() + "/a/b");
    EXPECT_EQ(NearestExistingFolder(home.path() + "/a/x/y/z"), home.path() + "/a");
    EXPECT_EQ(NearestExistingFolder(home.path() + "/link/b"), home.path() + "/link/b") << "links are followed";
    // When nothing below the root exists the answer is '/'; a relative path that does not exist
    // gives empty.
    EXPECT_EQ(NearestExistingFolder("/no-such-folder/x"), "/");
    EXPECT_EQ(NearestExistingFolder("relative/none"), "");
}

TEST(LibGenPaths, ReplaceListItemsPrefix)
{
    QStringList list = {"/old/a", "/old/b/c"};
    ReplaceListItemsPrefix(list, 5, "/new");
    EXPECT_EQ(list, QStringList({"/new/a", "/new/b/c"}));
}

TEST(LibGenPaths, ForbiddenCharacters)
{
    // The result is the index of the first forbidden character, or -1 when there is none; the NUL
    // character and the backslash both count.
    EXPECT_EQ(FindForbiddenChar("a:b"), 1);
    EXPECT_EQ(FindForbiddenChar("holiday 2019.jpg"), -1);
    EXPECT_EQ(FindForbiddenChar(QString("ab") + QChar(0)), 2);
    EXPECT_EQ(FindForbiddenChar("a\\b"), 1);

    // The separator is kept unless asked: a folder path keeps its levels.
    QString text = "a/b:c\\d*e?f\"g<h>i|j";
    QString all = text;
    // Each forbidden character becomes one '_' in its place, so the text keeps its length.
    ReplaceForbiddenChars(text, '_', false);
    EXPECT_EQ(text, "a/b_c_d_e_f_g_h_i_j");
    ReplaceForbiddenChars(all, '_', true);
    EXPECT_EQ(all, "a_b_c_d_e_f_g_h_i_j");
}

class WinCharReplacementTest : public ::testing::Test {
protected:
    void TearDown() override { SetWinCharReplacement(WinCharReplacementDefaults()); }
};

TEST_F(WinCharReplacementTest, DefaultsMakeValidNames)
{
    const QString name = ApplyWinCharReplacement("2019/05/01 12:30 \"best\" <a|b> *?\\");
    EXPECT_EQ(name.toStdString(), "2019–05–01 12¡30 “best“ ‹a¦b› ¤¿•");
    EXPECT_EQ(FindForbiddenChar(name), -1);
    EXPECT_EQ(CheckNewFileName(name), 0u);
    EXPECT_EQ(ApplyWinCharReplacement(""), "");
}

TEST_F(WinCharReplacementTest, SettingsApplyOnceAndBadOnesGiveWay)
{
    TWinCharReplacement settings = WinCharReplacementDefaults();
    settings.Slash = "-x";       // only the first character counts
    settings.Colon = "/";        // would make a separator: its default stands
    settings.Star = "";          // empty: its default stands
    settings.QuestionMark = ":"; // a forbidden one: its default, not replaced again
    settings.Pipe = "\t";        // a control character cannot stand in a name
    SetWinCharReplacement(settings);
    // Every bad setting falls back to its default, while the usable one, '-', is taken.
    EXPECT_EQ(ApplyWinCharReplacement("a/b:c*d?e|f").toStdString(), "a-b¡c¤d¿e¦f");
}

TEST_F(WinCharReplacementTest, RegistryFormIsWindows1252)
{
    const TWinCharReplacement defaults = WinCharReplacementDefaults();
    QByteArray bytes;
    // Each field is reached through the member pointer in the value table, in table order, and
    // turned into its one-byte registry form; the bytes are joined and compared as hex.
    for (const TWinCharReplacementValue& value : kWinCharReplacementValues)
        bytes += WinCharReplacementToRegistry(defaults.*value.Field);
    EXPECT_EQ(bytes.toHex(), "9695a1a6a4bf939b8b");
    // Reading back turns the registry byte into the matching Unicode character.
    EXPECT_EQ(WinCharReplacementFromRegistry(QByteArray("\x96")), QString(QChar(0x2013)));
    EXPECT_STREQ(kWinCharReplacementKey, "Misc\\WinCharReplacement");
    EXPECT_STREQ(kWinCharReplacementValues[7].Name, "Sup");
}

TEST(LibGenPaths, CheckNewFileName)
{
    EXPECT_EQ(CheckNewFileName("photo.jpg"), 0u);
    // An empty name, '.', '..', a separator or a NUL character all give the invalid-name code.
    for (const QString& bad : {QString(), QString("."), QString(".."), QString("a/b"), QString("a") + QChar(0)})
        EXPECT_EQ(CheckNewFileName(bad), uint32_t(platform::kErrorInvalidName)) << bad.toStdString();
    // The limit counts encoded bytes, not characters. 255 ASCII letters pass, while 128 'é', at
    // two bytes each, make 256 and go over it.
    EXPECT_EQ(CheckNewFileName(QString(255, 'a')), 0u);
    EXPECT_EQ(CheckNewFileName(QString(128, QChar(0xE9))), uint32_t(platform::kErrorFilenameExcedRange))
        << "256 bytes on disk";
}

} // namespace
