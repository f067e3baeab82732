/*
 * Checks how the main window's controls are stored under the Controls and ParamsExpert keys and
 * read back from them. Each test calls the public save, load and read functions against the
 * fixture's registry store. It then compares each key's contents, through dump, with the golden
 * dumps of the defaults, and counts log lines to see which recovery path ran. LoadMainControls is
 * the start-up path: it writes the defaults when asked to, and falls back to them when a key or an
 * integer value is missing or the read throws. SaveMainControls and ReadMainControls are called
 * directly to check the range rules and the numeric-text rules.
 */
#include "SettingsTestSupport.h"

#include "platform/RegistryError.h"
#include "settings/SettingsMainControls.h"

#include <QFile>
#include <QStringList>

namespace settingstest {
namespace {

// Storage folder handed to the defaults; it comes back as the Trash text in kControlsGolden.
const QString kStorage = QStringLiteral("/home/user/.zentrovo/Storage");
// Item count passed for the thread-count list. StoredValuesOutsideTheirRange shows that a stored
// NumMaxThreads equal to this count is refused, while one less is kept.
constexpr int32_t kThreadItems = 9;

class MainControlsTest : public SettingsFixture {
protected:
    // The key as "name=value" lines in the stored order, texts quoted.
    static QString dump(const QString& subKey)
    {
        // When the key cannot be opened, the dump is the marker text, so a missing key shows up in
        // a golden comparison.
        Registry registry(Registry::Access::Read);
        if (!registry.openKey(key(subKey), false))
            return QStringLiteral("<no key>");
        QStringList lines;
        // Names come in the store's order, so keys whose values were re-added are compared through
        // sortedLines.
        for (const QString& name : registry.getValueNames()) {
            try {
                // Each value is first tried as an integer. One that readInt32 refuses with
                // RegistryError is read as text and quoted, which gives lines such as the Trash
                // line in the goldens.
                lines << name + QLatin1Char('=') + QString::number(registry.readInt32(name));
            } catch (const RegistryError&) {
                lines << name + QStringLiteral("=\"") + registry.readString(name) + QLatin1Char('"');
            }
        }
        return lines.join(QLatin1Char('\n'));
    }

    // For a key whose values were re-added: the stored order then differs.
    static QStringList sortedLines(const QString& text)
    {
        // Sorting makes the comparison blind to order only; the set of name=value lines must still
        // match exactly.
        QStringList lines = text.split(QLatin1Char('\n'));
        lines.sort();
        return lines;
    }

    // Stores a full default state with one control's number changed, so a test starts from a
    // complete store with one known deviation.
    void storeDefaultsWith(const QString& control, int32_t number)
    {
        TMainControlsState state = MainControlsDefaults(kStorage);
        state.Numbers[control] = number;
        SaveMainControls(state, kStorage);
    }
};

// Expected Controls dump after the defaults are written, in stored order. Only Trash, CsvDelimiter
// and JockerEscape are quoted texts; all the others are integers.
const char* const kControlsGolden = "DateFormat=0\nTrash=\"/home/user/.zentrovo/Storage\"\nNumMaxThreads=0\n"
                                    "CompareDurationVideo=1\nCompareDurationAudio=1\nCloudCheckVolumeName=0\n"
                                    "ShowHint=1\nNoSoundEffects=0\nShowCellHint=1\nRibbonVisible=1\n"
                                    "KeepSystemAwake=1\nSleepModeThresholdDuration=0\nAutoHideEmptyGroups=0\n"
                                    "CheckNewVersion=1\nScanHiddenFolders=1\nScanHiddenFiles=1\n"
                                    "ScanSystemFolders=1\nScanArchives=0\nFollowJunctionPoints=0\nLogLevel3=0\n"
                                    "DebugMode=0\nMediaSimilarContentSearchMode=0\nSpeedVsAccuracyImgAlt=1\n"
                                    "CsvDelimiter=\",\"\nJockerEscape=\"\\\"";

// Expected ParamsExpert dump after the defaults. Every value is an integer, including numeric
// edits such as SelectionOpenMaxFiles=20, which the window holds as the text "20".
const char* const kExpertGolden = "ItemDateType=2\nProcessExcludedFiles=0\nShowExif=1\nCompareCodecByFamily=1\n"
                                  "ShowHiddenShares=1\nAlsoDeleteEmptySystemDirs=0\nDuplFoldersFastMode=0\n"
                                  "ConfimationQuit=1\nConfirmRemoveDupl=0\nConfirmRemoveAllDupl=0\n"
                                  "ConfirmRemoveSystemFiles=0\nConfirmMasterFileReplacement=0\n"
                                  "ConfirmMove2StorageFolder=0\nImageMargin100Value=0\nImageMargin100Mode=0\n"
                                  "VideoAnalysisMode=0\nRegroupEmptyMetadata=1\nSelectionOpenMaxFiles=20\n"
                                  "ArchivesSizeMax=100\nArchivesSizeMaxUnit=2\nArchivesFileSizeMax=10\n"
                                  "ArchivesFileSizeMaxUnit=2\nAutoPurgeCacheFileSize=100\n"
                                  "AutoPurgeCacheFileSizeUnit=1\nAutoPurgeCacheFileDays=30\n"
                                  "ArchivesScanArchivesUnalterable=0\nArchivesLikeFolder=0";

TEST_F(MainControlsTest, FirstStartStoresTheDefaultsAndReadsThemBackInANestedStep)
{
    // Asks the load to write the defaults first; the flag is expected to be cleared afterwards.
    Settings.bDefaultsSet = true;
    // MainControlsDefaults reads this setting: the default leDeleteCacheTooOldDays text is its
    // number as text, so 180 gives "180".
    Settings.DeleteCacheTooOldDays = 180;

    const TMainControlsState state = LoadMainControls(kStorage, kThreadItems);

    EXPECT_EQ(dump(QStringLiteral("Controls")).toStdString(), kControlsGolden);
    EXPECT_EQ(dump(QStringLiteral("ParamsExpert")).toStdString(), kExpertGolden);
    EXPECT_FALSE(Settings.bDefaultsSet);
    const TMainControlsState defaults = MainControlsDefaults(kStorage);
    EXPECT_EQ(state.Numbers, defaults.Numbers);
    EXPECT_EQ(state.Texts, defaults.Texts);
    EXPECT_EQ(state.Texts.value(QStringLiteral("leDeleteCacheTooOldDays")), QStringLiteral("180"));
    // Two Begin/End pairs: the defaults step runs with the read nested inside it. No warning is
    // logged on this path.
    EXPECT_EQ(logCount(QStringLiteral("Begin Step")), 2);
    EXPECT_EQ(logCount(QStringLiteral("End Step")), 2);
    EXPECT_EQ(logCount(QStringLiteral("Warning")), 0) << logText().toStdString();
}

TEST_F(MainControlsTest, OneMissingIntegerResetsBothKeysWithOneWarning)
{
    // Start from defaults, with cbShowExif set to 0 in ParamsExpert and ShowHint set to 0 in
    // Controls, then remove one integer from Controls.
    storeDefaultsWith(QStringLiteral("cbShowExif"), 0);
    writeInt(key(QStringLiteral("Controls")), QStringLiteral("ShowHint"), 0);
    deleteValue(key(QStringLiteral("Controls")), QStringLiteral("KeepSystemAwake"));

    // The missing KeepSystemAwake fails the whole read, so both keys are reset: the changed
    // cbShowExif and cbShowHint come back as 1, not as they were stored.
    const TMainControlsState state = LoadMainControls(kStorage, kThreadItems);

    EXPECT_EQ(state.Numbers.value(QStringLiteral("cbShowExif")), 1);
    EXPECT_EQ(state.Numbers.value(QStringLiteral("cbShowHint")), 1);
    // Controls is compared without regard to order because its values were re-added; ParamsExpert
    // still matches its golden in order.
    EXPECT_EQ(sortedLines(dump(QStringLiteral("Controls"))), sortedLines(QString::fromLatin1(kControlsGolden)));
    EXPECT_EQ(dump(QStringLiteral("ParamsExpert")).toStdString(), kExpertGolden);
    // Exactly one log line names the missing value, and two steps run, against one when the read
    // succeeds.
    EXPECT_EQ(logCount(QStringLiteral("KeepSystemAwake")), 1) << logText().toStdString();
    EXPECT_EQ(logCount(QStringLiteral("Begin Step")), 2);
}

TEST_F(MainControlsTest, AMissingKeyIsAFailureButAMissingTextIsNot)
{
    storeDefaultsWith(QStringLiteral("cbDebugMode"), 1);
    // Removing a text value, unlike removing an integer, does not fail the read: eTrash reads as
    // empty, the stored cbDebugMode=1 is kept, and only one step runs.
    deleteValue(key(QStringLiteral("Controls")), QStringLiteral("Trash"));
    TMainControlsState state = LoadMainControls(kStorage, kThreadItems);
    EXPECT_EQ(state.Texts.value(QStringLiteral("eTrash")), QString());
    EXPECT_EQ(state.Numbers.value(QStringLiteral("cbDebugMode")), 1);
    EXPECT_EQ(logCount(QStringLiteral("Begin Step")), 1);

    // Dropping the whole ParamsExpert key is a failure. The load falls back to the defaults, so
    // cbDebugMode returns to 0 and the key is written again in golden order.
    Registry(Registry::Access::All).deleteKey(key(QStringLiteral("ParamsExpert")));
    state = LoadMainControls(kStorage, kThreadItems);
    EXPECT_EQ(state.Numbers.value(QStringLiteral("cbDebugMode")), 0);
    EXPECT_EQ(dump(QStringLiteral("ParamsExpert")).toStdString(), kExpertGolden);
}

TEST_F(MainControlsTest, ASecondFailureKeepsTheDefaultsAfterOneRetry)
{
    int reads = 0;
    // The third argument replaces the read; it is given the thread item count and here throws on
    // every call.
    const TMainControlsState state =
        LoadMainControls(kStorage, kThreadItems, [&reads](int32_t) -> TMainControlsState {
            ++reads;
            throw RegistryError(QStringLiteral("store unreadable"));
        });

    // Exactly two reads: the first failure leads to one retry and the second to keeping the
    // defaults, and each failure's message is logged.
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(state.Numbers, MainControlsDefaults(kStorage).Numbers);
    EXPECT_EQ(logCount(QStringLiteral("store unreadable")), 2);
    EXPECT_EQ(logCount(QStringLiteral("defaults kept")), 1);
    // After two failed reads, Controls in the store holds the golden defaults.
    EXPECT_EQ(dump(QStringLiteral("Controls")).toStdString(), kControlsGolden);
}

TEST_F(MainControlsTest, StoredValuesOutsideTheirRange)
{
    struct Case {
        const char* subKey;
        const char* name;
        int32_t stored;
        const char* control;
        int32_t read;
        int warnings;
    };
    // In each case one value is stored over the defaults, then read back as the control's number
    // with this many "has no item" warnings. A checkbox folds 5 to 1 silently. A list refuses an
    // index outside 0 to count-1 (and -1), logs a warning and reads its golden default: 0 for
    // most, 1 for AutoPurgeCacheFileSizeUnit. With 9 items, NumMaxThreads 9 reads 0 and 8 reads 8.
    const Case cases[] = {
        {"Controls", "ScanArchives", 5, "cbScanArchives", 1, 0},
        {"Controls", "DateFormat", 7, "cbDateFormat", 0, 1},
        {"Controls", "DateFormat", 2, "cbDateFormat", 2, 0},
        {"Controls", "NumMaxThreads", kThreadItems, "cbMaxThreads", 0, 1},
        {"Controls", "NumMaxThreads", kThreadItems - 1, "cbMaxThreads", kThreadItems - 1, 0},
        {"ParamsExpert", "ConfirmMasterFileReplacement", -1, "cbConfirmMasterFileReplacement", 0, 1},
        {"ParamsExpert", "AutoPurgeCacheFileSizeUnit", 4, "cbAutoPurgeCacheFileSize", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::to_string(c.stored));
        // Each case starts from a freshly saved default store, so earlier cases leave no trace.
        SaveMainControls(MainControlsDefaults(kStorage), kStorage);
        writeInt(key(QLatin1String(c.subKey)), QLatin1String(c.name), c.stored);
        // The log accumulates across cases, so warnings are counted as a difference from this
        // baseline.
        const qsizetype before = logCount(QStringLiteral("has no item"));

        const TMainControlsState state = ReadMainControls(kThreadItems);

        EXPECT_EQ(state.Numbers.value(QLatin1String(c.control)), c.read);
        EXPECT_EQ(logCount(QStringLiteral("has no item")) - before, c.warnings);
    }

    // A box read from 5 is stored back as 1.
    TMainControlsState state = MainControlsDefaults(kStorage);
    state.Numbers[QStringLiteral("cbScanArchives")] = 5;
    SaveMainControls(state, kStorage);
    Registry registry(Registry::Access::Read);
    ASSERT_TRUE(registry.openKey(key(QStringLiteral("Controls")), false));
    EXPECT_EQ(registry.readInt32(QStringLiteral("ScanArchives")), 1);
}

TEST_F(MainControlsTest, ALetterInANumericEditKeepsThatValuesStoredOneOrItsDefaultAndTheOthers)
{
    TMainControlsState state = MainControlsDefaults(kStorage);
    // Three numeric edits (one with a letter, one empty, one valid) plus a checkbox, to see that
    // the bad edits do not stop the other values from being saved.
    state.Texts[QStringLiteral("leArchivesSizeMax")] = QStringLiteral("12a");
    state.Texts[QStringLiteral("leSelectionOpenMaxFiles")] = QString();
    state.Texts[QStringLiteral("leAutoPurgeCacheFileDays")] = QStringLiteral("45");
    state.Numbers[QStringLiteral("cbShowExif")] = 0;

    SaveMainControls(state, kStorage);

    const TMainControlsState read = ReadMainControls(kThreadItems);
    // Nothing was stored before, so "12a" and the empty text fall back to their defaults, 100 and
    // 20, each logging "Not a number". The values 45 and cbShowExif=0 are saved.
    EXPECT_EQ(read.Texts.value(QStringLiteral("leArchivesSizeMax")), QStringLiteral("100"));
    EXPECT_EQ(read.Texts.value(QStringLiteral("leSelectionOpenMaxFiles")), QStringLiteral("20"));
    EXPECT_EQ(read.Texts.value(QStringLiteral("leAutoPurgeCacheFileDays")), QStringLiteral("45"));
    EXPECT_EQ(read.Numbers.value(QStringLiteral("cbShowExif")), 0);
    EXPECT_EQ(logCount(QStringLiteral("Not a number")), 2);

    // Once stored, a value survives a later bad edit.
    state.Texts[QStringLiteral("leAutoPurgeCacheFileDays")] = QStringLiteral("4x");
    SaveMainControls(state, kStorage);
    EXPECT_EQ(ReadMainControls(kThreadItems).Texts.value(QStringLiteral("leAutoPurgeCacheFileDays")),
              QStringLiteral("45"));
}

// A settings folder that takes no file (full, read-only) refuses the save,
// and says so; every control's value is still kept in memory, where the
// start's read finds it, so that the run goes on with the window's values.
TEST_F(MainControlsTest, ASaveTheFolderRefusesStillKeepsEveryValueForTheRead)
{
    // A plain file at this path, used below as a folder, leaves no place where registry.json can
    // be created.
    QFile blocker(home.path() + QStringLiteral("/blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The fixture's store is replaced by one whose file lies under the blocker and made the global
    // store, so the calls below use it.
    store = std::make_unique<platform::RegistryStore>(blocker.fileName() + QStringLiteral("/registry.json"));
    platform::RegistryStore::setGlobalForTests(store.get());
    TMainControlsState state = MainControlsDefaults(kStorage);
    state.Numbers[QStringLiteral("cbScanArchives")] = 1;
    state.Numbers[QStringLiteral("cbShowExif")] = 0;

    EXPECT_THROW(SaveMainControls(state, kStorage), RegistryError);

    // cbScanArchives=1 and cbShowExif=0 both differ from the defaults, so reading them proves the
    // read got the refused save's values and not the defaults.
    const TMainControlsState read = ReadMainControls(kThreadItems);
    EXPECT_EQ(read.Numbers.value(QStringLiteral("cbScanArchives")), 1);
    EXPECT_EQ(read.Numbers.value(QStringLiteral("cbShowExif")), 0);
}

} // namespace
} // namespace settingstest
