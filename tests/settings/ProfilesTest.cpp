/*
 * Tests the saving and loading of scan profiles against a FakeHost that holds the main window's
 * controls as plain fields and a TinyTree standing in for its folder tree. SaveProfile reads the
 * host and writes one key per profile. LoadProfile writes those values back into the host and
 * returns 0, 1 for a missing or incomplete profile, or 2 for a damaged one. The LoadDirs value
 * decides whether checked folders are restored. Further tests cover the rules for profile names,
 * the choice of default profile, the menu captions with their shortcuts, and the text form of the
 * folder list.
 */
#include "SettingsTestSupport.h"

#include "platform/FileNames.h"
#include "settings/Profiles.h"

#include <gtest/gtest.h>

#include <stdexcept>

using settingstest::SettingsFixture;

namespace {

// A folder tree of a few folders, each checked or not.
class TinyTree : public TProfileFolders {
public:
    // The paths the tree has; CheckPaths checks only these.
    QStringList Held;
    // The folders now checked, each with the flag that the saved list writes as '>' for true and
    // '|' for false.
    QList<TProfileFolder> Checked;

    QList<TProfileFolder> GetCheckedPaths() const override { return Checked; }
    void UncheckAll() override { Checked.clear(); }
    // Appends each given folder the tree holds, in order and with its flag, and counts them; any
    // other folder is skipped.
    int32_t CheckPaths(const QList<TProfileFolder>& folders) override
    {
        int32_t count = 0;
        for (const TProfileFolder& folder : folders)
            if (Held.contains(folder.Path)) {
                Checked.append(folder);
                ++count;
            }
        return count;
    }
};

// The main window as plain values; its option controls are a number and
// a text.
class FakeHost : public TProfileHost {
public:
    int32_t Mode = 0;
    // One flag per kind button; value() gives false for a name not in the map.
    QMap<QString, bool> Kinds{{"sbImages", false}, {"sbVideos", false}, {"sbAudios", false}};
    int32_t Level = 3;
    bool OneItemGroups = false;
    int32_t OptionBox = 0;
    QString OptionText;
    TinyTree Tree;
    bool FailReading = false;
    int32_t Refreshes = 0;

    int32_t GetScanMode() const override { return Mode; }
    void SetScanMode(int32_t mode) override { Mode = mode; }
    bool KindButtonDown(const QString& name) const override { return Kinds.value(name); }
    void SetKindButtonDown(const QString& name, bool down) override { Kinds[name] = down; }
    int32_t SensibilityLevel() const override { return Level; }
    // Values outside 0..6 are ignored, as on a slider that has no such position.
    void SetSensibilityLevel(int32_t level) override
    {
        if (level >= 0 && level <= 6)
            Level = level;
    }
    bool DisplayGroupsWith1Item() const override { return OneItemGroups; }
    void SetDisplayGroupsWith1Item(bool display) override { OneItemGroups = display; }
    TProfileFolders* ProfileFolders() override { return &Tree; }
    // Throws when FailReading is set, so a save can fail partway through.
    QList<TControlValue> OptionControlValues() const override
    {
        if (FailReading)
            throw std::runtime_error("control gone");
        return {{QStringLiteral("cbOption"), OptionBox}, {QStringLiteral("eOption"), OptionText}};
    }
    // Reads the two option controls back from the profile's key under the same names they were
    // saved with.
    void LoadOptionControls(const Registry& key) override
    {
        OptionBox = key.readInt32(QStringLiteral("cbOption"));
        OptionText = key.readString(QStringLiteral("eOption"));
    }
    // Counted so the tests can check that every load refreshes the panels, failed ones included.
    void RefreshScanConfigPanels() override { ++Refreshes; }
};

class ProfilesTest : public SettingsFixture {
protected:
    FakeHost host;

    static QString profile(const QString& name) { return ProfileKey(name); }
    // Returns -99 when the profile's key cannot be opened, a value no test ever stores.
    static int32_t readInt(const QString& name, const QString& value)
    {
        Registry registry(Registry::Access::Read);
        return registry.openKey(profile(name), false) ? registry.readInt32(value) : -99;
    }
    static QString readText(const QString& name, const QString& value)
    {
        Registry registry(Registry::Access::Read);
        return registry.openKey(profile(name), false) ? registry.readString(value) : QStringLiteral("<none>");
    }
    // A known state in which every field differs from its default; "/gone" is checked but absent
    // from Held.
    void configure()
    {
        host.Mode = 1;
        host.Kinds = {{"sbImages", true}, {"sbVideos", false}, {"sbAudios", true}};
        host.Level = 5;
        host.OneItemGroups = true;
        host.OptionBox = 1;
        host.OptionText = QStringLiteral("*.jpg");
        host.Tree.Held = {"/home/me/Photos", "/mnt/disk two"};
        host.Tree.Checked = {{"/home/me/Photos", true}, {"/mnt/disk two", false}, {"/gone", true}};
    }
    // Changes every field configure sets, but not Held, so a load that skips any field shows up.
    void scramble()
    {
        host.Mode = 0;
        host.Kinds = {{"sbImages", false}, {"sbVideos", true}, {"sbAudios", false}};
        host.Level = 0;
        host.OneItemGroups = false;
        host.OptionBox = 0;
        host.OptionText.clear();
        host.Tree.Checked = {{"/mnt/disk two", true}};
    }
};

} // namespace

TEST_F(ProfilesTest, SavedConfigurationComesBackWithItsFoldersOnlyWhenLoadDirsIsSet)
{
    configure();
    SaveProfile(host, QStringLiteral("Work"));
    // Every checked folder is written, "/gone" included, one line each with CRLF endings.
    EXPECT_EQ(readText("Work", "LoadPathsList"), QStringLiteral(">/home/me/Photos\r\n|/mnt/disk two\r\n>/gone\r\n"));
    EXPECT_EQ(readInt("Work", "ScanMode"), 1);
    EXPECT_EQ(readInt("Work", "sbAudios"), 1);
    EXPECT_EQ(readInt("Work", "tbSensibility"), 5);
    EXPECT_EQ(readText("Work", "eOption"), QStringLiteral("*.jpg"));
    // SaveProfile alone never writes LoadDirs.
    EXPECT_FALSE(valueExists(profile("Work"), "LoadDirs"));

    // With LoadDirs 0, every value but the folders comes back.
    WriteProfileLoadDirs(QStringLiteral("Work"), false);
    scramble();
    EXPECT_EQ(LoadProfile(host, QStringLiteral("Work")), 0);
    EXPECT_EQ(host.Mode, 1);
    EXPECT_EQ(host.Kinds, (QMap<QString, bool>{{"sbImages", true}, {"sbVideos", false}, {"sbAudios", true}}));
    EXPECT_EQ(host.Level, 5);
    EXPECT_TRUE(host.OneItemGroups);
    EXPECT_EQ(host.OptionBox, 1);
    EXPECT_EQ(host.OptionText, QStringLiteral("*.jpg"));
    EXPECT_EQ(host.Tree.Checked, (QList<TProfileFolder>{{"/mnt/disk two", true}})) << "LoadDirs 0 keeps the folders";

    // With LoadDirs 1, the folders are restored as well.
    WriteProfileLoadDirs(QStringLiteral("Work"), true);
    EXPECT_EQ(LoadProfile(host, QStringLiteral("Work")), 0);
    // The folder the tree does not hold is skipped.
    EXPECT_EQ(host.Tree.Checked,
              (QList<TProfileFolder>{{"/home/me/Photos", true}, {"/mnt/disk two", false}}));
    // Two loads, two refreshes.
    EXPECT_EQ(host.Refreshes, 2);
}

TEST_F(ProfilesTest, LoadingAMissingOrIncompleteProfileFailsAndCreatesNothing)
{
    configure();
    SaveProfile(host, QStringLiteral("Work"));
    scramble();
    // A misspelled name returns 1, creates no key and leaves the host as it was.
    EXPECT_EQ(LoadProfile(host, QStringLiteral("Wrok")), 1);
    EXPECT_FALSE(keyExists(profile("Wrok")));
    EXPECT_EQ(GetProfileNames(), QStringList{"Work"});
    EXPECT_EQ(host.Mode, 0);
    EXPECT_EQ(host.Refreshes, 1) << "the panels are refreshed after a failure too";

    // Everything but LoadDirs is applied, and the load still reports 1.
    EXPECT_EQ(LoadProfile(host, QStringLiteral("Work")), 1);
    EXPECT_EQ(host.Mode, 1);
    EXPECT_TRUE(host.OneItemGroups);

    // A level the slider does not have leaves it where it is.
    writeInt(profile("Work"), "tbSensibility", 9);
    WriteProfileLoadDirs(QStringLiteral("Work"), false);
    host.Level = 2;
    EXPECT_EQ(LoadProfile(host, QStringLiteral("Work")), 0);
    EXPECT_EQ(host.Level, 2);
}

// A value of another type than the profile's own (a hand-edited settings
// file) is told apart from a profile that is not there: it is damaged.
TEST_F(ProfilesTest, AValueOfTheWrongTypeMakesTheProfileDamaged)
{
    struct Case {
        const char* value;
        bool asText; // the number written as a text, or the text as a number
    };
    for (const Case& c : {Case{"ScanMode", true}, Case{"tbSensibility", true}, Case{"LoadDirs", true},
                          Case{"LoadPathsList", false}}) {
        SCOPED_TRACE(c.value);
        configure();
        SaveProfile(host, QStringLiteral("Work"));
        WriteProfileLoadDirs(QStringLiteral("Work"), true);
        if (c.asText)
            writeText(profile("Work"), QLatin1String(c.value), QStringLiteral("fast"));
        else
            writeInt(profile("Work"), QLatin1String(c.value), 3);
        // A value of the wrong type returns 2, not the 1 of a missing value.
        EXPECT_EQ(LoadProfile(host, QStringLiteral("Work")), 2);
    }
}

TEST_F(ProfilesTest, FirstStartMakesProfileZeroTheDefaultOnce)
{
    EXPECT_EQ(GetFirstProfileName(), QString());
    EXPECT_EQ(GetDefaultProfileName(true), QString());
    CreateFirstProfile(host);
    EXPECT_EQ(GetProfileNames(), QStringList{"Profile 0"});
    // The first profile is saved with LoadDirs 0.
    EXPECT_EQ(readInt("Profile 0", "LoadDirs"), 0);
    EXPECT_EQ(GetDefaultProfileName(false), QStringLiteral("Profile 0"));

    host.Mode = 2;
    // A second call finds Profile 0 and leaves its ScanMode at 0 despite the new mode 2.
    CreateFirstProfile(host);
    EXPECT_EQ(readInt("Profile 0", "ScanMode"), 0) << "an existing profile is never overwritten";
}

TEST_F(ProfilesTest, NamesSortWithoutCaseAndTheDefaultFallsBackToTheFirst)
{
    for (const char* name : {"beta", "Gamma", "alpha"})
        SaveProfile(host, QLatin1String(name));
    // Names are sorted without regard to case, and ProfileExists ignores case too.
    EXPECT_EQ(GetProfileNames(), (QStringList{"alpha", "beta", "Gamma"}));
    EXPECT_TRUE(ProfileExists(QStringLiteral("GAMMA")));
    EXPECT_FALSE(ProfileExists(QStringLiteral("delta")));

    EXPECT_EQ(GetDefaultProfileName(true), QStringLiteral("alpha")) << "no DefaultProfile value";
    SetDefaultProfileName(QStringLiteral("BETA"));
    // A stored name that differs only in case is returned as stored, not as the profile's own
    // spelling.
    EXPECT_EQ(GetDefaultProfileName(true), QStringLiteral("BETA")) << "another case still names beta";
    SetDefaultProfileName(QStringLiteral("gone"));
    // With false, the stored name comes back unchecked; with true, a name matching no profile
    // falls back to the first one.
    EXPECT_EQ(GetDefaultProfileName(false), QStringLiteral("gone"));
    EXPECT_EQ(GetDefaultProfileName(true), QStringLiteral("alpha"));
}

TEST_F(ProfilesTest, NamesNoKeyCanHoldAreRefusedEverywhere)
{
    // Empty, blanks only, a backslash, a tab, a line break, a trailing shortcut suffix, and 256
    // characters; 255 characters pass.
    const QString refused[] = {
        QString(), QStringLiteral("   "), QStringLiteral("a\\b"), QStringLiteral("tab\there"),
        QStringLiteral("line\nbreak"), QStringLiteral("x   [Ctrl+1]"), QString(256, u'n'),
    };
    SaveProfile(host, QStringLiteral("Kept"));
    for (const QString& name : refused) {
        EXPECT_FALSE(IsValidProfileName(name)) << name.toStdString();
        SaveProfile(host, name);
        EXPECT_EQ(LoadProfile(host, name), 1);
        // Deleting a refused name reports success and removes nothing.
        EXPECT_TRUE(DeleteProfileKey(name)) << "refused, as a key that could not be deleted";
        EXPECT_EQ(GetProfileNames(), QStringList{"Kept"}) << name.toStdString();
    }
    EXPECT_TRUE(keyExists(ProfilesKey()));
    for (const QString& name : {QString(255, u'n'), QStringLiteral("Été 2024 / photos"), QStringLiteral(" x ")})
        EXPECT_TRUE(IsValidProfileName(name)) << name.toStdString();
}

TEST_F(ProfilesTest, UpdateSavesTheNewProfileBeforeItRemovesTheOldOne)
{
    configure();
    // The third argument 1 is saved as LoadDirs 1, as the check after the failed update shows.
    SaveProfile(host, QStringLiteral("Old"), 1);

    // A failing save leaves the old profile whole and makes no new one.
    host.FailReading = true;
    // The fourth argument is saved as LoadDirs and the fifth makes the new name the default; a
    // failure in the middle changes neither.
    EXPECT_THROW(UpdateProfile(host, QStringLiteral("Old"), QStringLiteral("New"), false, true), std::exception);
    EXPECT_EQ(GetProfileNames(), QStringList{"Old"});
    EXPECT_EQ(readText("Old", "eOption"), QStringLiteral("*.jpg"));
    EXPECT_EQ(readInt("Old", "LoadDirs"), 1);
    EXPECT_EQ(GetDefaultProfileName(false), QString());

    // Moved under a new name, as the default.
    host.FailReading = false;
    host.Mode = 2;
    UpdateProfile(host, QStringLiteral("Old"), QStringLiteral("New"), false, true);
    EXPECT_EQ(GetProfileNames(), QStringList{"New"});
    EXPECT_EQ(readInt("New", "ScanMode"), 2);
    EXPECT_EQ(readInt("New", "LoadDirs"), 0);
    EXPECT_EQ(GetDefaultProfileName(false), QStringLiteral("New"));

    // The same name in other letters rewrites the one key from scratch.
    writeText(profile("New"), "eRetired", "stale");
    // Only the case differs, so the one key is rewritten from scratch: the stale value goes and
    // the key keeps its old spelling.
    UpdateProfile(host, QStringLiteral("New"), QStringLiteral("NEW"), true, false);
    EXPECT_EQ(GetProfileNames(), QStringList{"New"});
    EXPECT_FALSE(valueExists(profile("New"), "eRetired"));
    EXPECT_EQ(readInt("New", "LoadDirs"), 1);
    EXPECT_EQ(readInt("New", "ScanMode"), 2);
}

TEST_F(ProfilesTest, MenuCaptionsCarryTheFirstTenShortcutsAndGiveTheirNamesBack)
{
    QStringList names;
    for (int i = 0; i < 12; ++i)
        names << QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
    const QStringList captions = ProfileMenuCaptions(names);
    ASSERT_EQ(captions.size(), 12);
    // The first ten captions end in three spaces and "[Ctrl+N]"; from the eleventh on, the caption
    // is the bare name.
    EXPECT_EQ(captions[0], QStringLiteral("P00   [Ctrl+0]"));
    EXPECT_EQ(captions[9], QStringLiteral("P09   [Ctrl+9]"));
    EXPECT_EQ(captions[10], QStringLiteral("P10"));
    for (qsizetype i = 0; i < captions.size(); ++i)
        EXPECT_EQ(ProfileNameFromCaption(captions[i]), names[i]);

    const struct {
        const char* caption;
        const char* name;
    } cases[] = {
        {"Plain", "Plain"},
        {"Tabbed \t [Ctrl+4]", "Tabbed"},
        {"Cut[Ctrl+x] here", "Cut"},
        {"  Lead   [Ctrl+1]", "  Lead"},
        {"[Ctrl+0]", ""},
    };
    // The name ends where "[Ctrl+" starts, whatever follows it; trailing blanks and tabs are
    // dropped but leading ones stay.
    for (const auto& c : cases)
        EXPECT_EQ(ProfileNameFromCaption(QLatin1String(c.caption)), QLatin1String(c.name)) << c.caption;

    // Matching ignores case and needs the whole name: "P1" matches neither "P10" nor "P11", so the
    // result is -1.
    EXPECT_EQ(FindProfileCaption(captions, QStringLiteral("p03")), 3);
    EXPECT_EQ(FindProfileCaption(captions, QStringLiteral("P11")), 11);
    EXPECT_EQ(FindProfileCaption(captions, QStringLiteral("P1")), -1);
}

TEST_F(ProfilesTest, PathsListLinesSplitAtAnyBreakAndTheirFirstCharacterIsTheMark)
{
    const struct {
        const char* text;
        QList<TProfileFolder> folders;
    } cases[] = {
        {"", {}},
        {">/a\r\n|/b c\r\n", {{"/a", true}, {"/b c", false}}},
        {">/a\n|/b\r>/c", {{"/a", true}, {"/b", false}, {"/c", true}}},
        {"x/odd\r\n", {{"/odd", false}}},
        {">/a\r\n\r\n>/b\r\n", {{"/a", true}, {"", false}, {"/b", true}}},
    };
    // Lines break at CRLF, LF or CR; '>' marks true and any other first character false; a blank
    // line in the middle gives an empty path, while a final break adds nothing.
    for (const auto& c : cases)
        EXPECT_EQ(ProfilePathsFromText(QLatin1String(c.text)), c.folders) << c.text;
    EXPECT_EQ(ProfilePathsText({}), QString());
    EXPECT_FALSE(IsWithSubfoldersLine(QString()));

    // A folder whose name holds a byte that is no UTF-8 (Latin-1 "hé me")
    // comes back as it was saved.
    const QList<TProfileFolder> byteNamed{{platform::nameFromBytes("/tmp/h\xE9 me/docs"), true},
                                          {platform::nameFromBytes("/x\xFF"), false}};
    // Names from platform::nameFromBytes, which hold bytes that are not UTF-8, survive a trip
    // through the text form unchanged.
    EXPECT_EQ(ProfilePathsFromText(ProfilePathsText(byteNamed)), byteNamed);
}
