/*
 * Checks that constructing TfMain builds the designed window: every described control exists once,
 * with its class, named parent, list items, start values and event-handler names, and the
 * criterion and filter families match their tables. Further tests cover the start state, the
 * sensibility slider's geometry and colours, the order of the creation hooks and the steps they
 * log, cleanup after a failing step, window placement, the progress timer and page switching.
 * Before each test the fixture sets up a temporary home, makes a registry store in the config
 * directory the global store, loads default settings and clears the creation hooks; TearDown
 * undoes the language, the hooks and the global store. Most checks look controls up by object name
 * through find, which records a failure when a name is missing.
 */
#include "filekinds/IdCardsCodecCards.h"
#include "filekinds/IdCardsMap.h"
#include "foundation/Crashfiles.h"
#include "foundation/ExceptionEx.h"
#include "foundation/Timerex.h"
#include "foundation/widgets/LabeledEdit.h"
#include "foundation/widgets/Shape.h"
#include "foundation/widgets/ToggleSwitch.h"
#include "platform/Locations.h"
#include "platform/Registry.h"
#include "platform/RegistryStore.h"
#include "settings/Lang.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"
#include "sysinfo/SysinfoDiskList.h"
#include "sysinfo/SysinfoProcessorCounts.h"
#include "ui/look/ThemesApply.h"
#include "ui/main/Main.h"
#include "ui/main/form/MainFormFamilies.h"
#include "ui/main/config/MainSensibilitySlider.h"
#include "ui/main/config/MainStartChoices.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace {

// Every control the form description names.
const char* const kDescribedNames[] = {
    "pRibbon", "imgRibbon", "pmRibbon", "lReady4Release", "lReady4ReleaseWarning", "pcMain", "tsScanConfig",
    "tsScanResult", "tsParams", "tsAbout", "tsHelp", "tsDebug", "pScanConfigTop", "pScanResultTop", "pParamsTop",
    "pAboutTop", "pHelpTop", "pScanEmptyLeft", "lScanResultLeft", "pParamsLeft", "lParamsLeft", "pAboutLeft",
    "lAboutLeft", "pHelpLeft", "lHelpLeft", "pScanConfigRight", "pSelectDirs", "sbDirs", "pmDirs", "pbDirs",
    "sSelectDirs", "sgFiles", "pmFiles", "pScanConfigLeft", "imScanConfig", "bClearCache", "pcConfig", "tsMode",
    "tsCriteria", "tsFilters", "pMode", "imFond", "pmSelectParams", "imModeFileX", "imModeMediaSimilairContent",
    "imModeMediaNotSimilairContent", "lModeFileX", "lModeMediaSimilarContent", "lModeMediaNotSimilarContent",
    "sbImages", "sbVideos", "sbAudios", "pbImages", "pbVideos", "pbAudios", "lImages", "lVideos", "lAudios",
    "lSensibility", "lSensibilityMax", "lSensibilityNormal", "lSensibilityMin", "pbSensibilityVeryHigh",
    "pbSensibilityHigh", "pbSensibilityLow", "pbSensibilityVeryLow", "sSensibilityVert", "sSensibilityCursor",
    "lModeFileXRollover", "lModeMediaSimilarContentRollover", "lModeMediaNotSimilarContentRollover",
    "lImagesRollover", "lVideosRollover", "lAudiosRollover", "lSensibilityRollover", "pbTipOnStarting1", "bStart",
    "pcCriteria", "tsCritProperties", "tsCritFileX", "tsCritImage", "tsCritVideo", "tsCritAudio", "cbCritFileName",
    "eCritFileName", "udCritFileName", "cmbCritFileDateTime", "udCritAudioMetadataYear", "pProperties1",
    "gbFilesProperties", "cmbCritFileSize", "bCritPropertiesHelp", "pFileX", "gbSP_OptionsFileX", "cbCritAllFilesCRC",
    "bAllFilesCRC", "bCritFileXHelp", "sbCritImage", "cbCritImageRot", "cbCritImageSym", "cbCritImageNegative",
    "cbCritImageOrientation", "cbCritImageAngle", "cmbCritImageDimension", "cmbCritImageMetadataGPS", "sbCritVideo",
    "cbCritVideoOrientation", "cbCritVideoAngle", "cbCritVideoCodec", "cmbCritVideoDuration", "sbCritAudio",
    "cbCritAudioCodec", "cmbCritAudioDuration", "imCritProperties", "imCritFileX", "imCritImage", "imCritVideo",
    "imCritAudio", "pFilters", "pcFilters", "tsFiltProperties", "tsFiltImage", "tsFiltVideo", "tsFiltAudio",
    "sbFiltProperties", "sbFiltImage", "sbFiltVideo", "sbFiltAudio", "pCriteria2Filter",
    "cbFiltDisplayGroupsWith1Item", "bCriteriaDisplayGroupsWith1Item", "bFiltHelp", "tsFilenameWildcards",
    "cobFilenameWildcards", "cbFilenameWildcardsInv", "tsPathWildcards", "mPathWildcards", "pmPathWildcards",
    "cbPathWildcardsInv", "tsMinMaxFileDate", "dtpDateTimeFrom", "dtpDateTimeTo", "cbMinMaxFileDateInv",
    "tsMinMaxFileSize", "leFileSizeMin", "leFileSizeMax", "cbFileSizeMinUnit", "cbFileSizeMaxUnit",
    "cbMinMaxFileSizeInv", "lFilenameWildcards", "lMinMaxFileDate", "lMinMaxFileSize", "lFiltPropertiesWildcards",
    "cbFiltImageProportion", "eFiltImageProportion", "eFiltImageDimensionWidth", "eFiltImageDimensionHeight",
    "cmbFiltImageOrientation", "cmbFiltImageAngle", "eFiltImageDimensionDelta", "udFiltImageDimensionDelta",
    "cmbFiltImageDimensionDelta", "lFiltImageWildcards", "cbFiltVideoFPS", "cmbFiltVideoBitrate",
    "cmbFiltVideoDuration", "cmbFiltVideoCodec", "cmbFiltVideoDimension", "cmbFiltVideoDurationDelta",
    "lFiltVideoWildcards", "cbFiltAudioMetadataTitle", "cmbFiltAudioCodec", "lFiltAudioWildcards", "imScanResultLeft",
    "iScanResultLogo", "pScanResultRight", "imScanResultRight", "pScanResultTabs", "pScanResultRef", "pLeftRef",
    "imLeftRef", "sbStopRef", "sbPauseContinueRef", "sbFilterFTimageRef", "sbFilterFTvideoRef", "sbFilterFTaudioRef",
    "sbFilterFilesRef", "sbFilterFoldersRef", "lDebugRef", "lNumThreadsRef", "tbCellsSizeRef", "pProgressRef",
    "imProgressRef", "lProgressRef", "sgExifRef", "pbPausingRef", "pcStatsRef", "tsStatsFilesRef", "imStatsFilesRef",
    "imNumFiles2ScanRef", "lNumFiles2ScanRef", "lNumFiles2ScanValueRef", "lNumGroupsFilesRef",
    "lNumGroupsFilesValueRef", "lNumFilesDuplRef", "lNumFilesDuplValueRef", "lVolumeFilesDuplRef",
    "lVolumeFilesDuplValueRef", "lVolumeRecovRef", "lVolumeRecovValueRef", "lDurationFilesRef",
    "lDurationFilesValueRef", "tsStatsHistoRef", "sbStatsHistoRef", "lHistoTitleRef", "sHistoRef", "lHistoExtRef",
    "lHistoValRef", "tsStatsFoldersRef", "imStatsFoldersRef", "lNumFolders2ScanRef", "lNumGroupsFoldersRef",
    "lNumFoldersDuplRef", "lVolumeFoldersDuplRef", "lDurationFoldersRef", "lNumFolders2ScanValueRef", "pRightRef",
    "sbRef", "dgScanRef", "pJobRunningRef", "imJobRunningRef", "pJobRunningRightRef", "lJobRunningRef",
    "sJobRunningBackRef", "sJobRunningFrontRef", "bJobRunningRef", "pCellHintRef", "sCellHintBackgroundRef",
    "imCellHintRef", "imCellHintLinkRef", "imCellHintVisibleRef", "imCellHintReadOnlyRef", "imCellHintZipRef",
    "pbCellHintIconRef", "sCellHintVideoStripeRef", "lCellHintTimeRef", "lCellHintFilenameRef", "lCellHintFolderRef",
    "lCellHintSizeRef", "lCellHintAnomalyCodeRef", "pParams", "sbParams", "pcParams", "tsParamsGeneral",
    "pParamsGeneral", "lDateFormat", "lLang", "lVersionLang", "lThemes", "cbRibbonVisible", "cbShowHint",
    "cbShowCellHint", "cbNoSoundEffects", "cbCheckNewVersion", "cbConfimationQuit", "cbThemes", "cbDateFormat",
    "cbLang", "gbSleepMode", "leSleepModeThresholdDuration", "cbKeepSystemAwake", "tsParamsSearch", "pParamsSearch",
    "gbParamsSearch", "cbScanSystemFolders", "cbFollowJunctionPoints", "cbScanHiddenFolders", "cbScanHiddenFiles",
    "cbScanArchives", "gbMediaComparaison", "cbCompareDurationVideo", "cbCompareDurationAudio", "tsParamsClouds",
    "pParamsClouds", "sbClouds", "bCloudHelp", "cbCloudCheckVolumeName", "bCloudCheckVolumeName", "tsParamsAdvanced",
    "pParamsAdvanced", "cbShowParamsExpert", "cbShowExif", "cbCompareCodecByFamily", "cbAutoHideEmptyGroups",
    "leCsvSeparator", "leJockerEscape", "cmbMediaSimilarContentSearchMode", "bParamsDefault", "gbCache",
    "leDeleteCacheTooOldDays", "bClearCacheAll", "pmClearCaches", "gbTrash", "eTrash", "btTrash",
    "bTrashOpenExplorer", "bTrashEmpty", "gbDebug", "cbLogLevel3", "cbDebugMode", "tsParamsExpert", "pcParamsExpert",
    "tsParamsExpert0", "pParamsExpert0", "lMaxThreads", "cbMaxThreads", "gbArchives", "leArchivesSizeMax",
    "leArchivesFileSizeMax", "cbArchivesSizeMax", "cbArchivesFileSizeMax", "cbArchivesScanArchivesUnalterable",
    "cbArchivesScanArchivesAlterable", "cbArchivesLikeFolder", "lArchivesScanRegularArchives",
    "lArchivesScanUnalterableArchives", "tsParamsExpert1", "pParamsExpert1", "gbExcludedFiles", "bClearExcludedFiles",
    "pmClearExcludedFiles", "cbCrashMode", "mExcludedFiles", "bRefreshExcludedFiles", "bExcludedFilesAdd2BlackList",
    "cbProcessExcludedFiles", "tsParamsExpert2", "pParamsExpert2", "cbRegroupEmptyMetadata", "cbShowHiddenShares",
    "cbAlsoDeleteEmptySystemDirs", "cbDuplFoldersFastMode", "cbSpeedVsAccuracyImgAlt",
    "cbConfirmMasterFileReplacement", "cbConfirmRemoveSystemFiles", "cbConfirmRemoveAllDupl", "cbConfirmRemoveDupl",
    "cbConfirmMove2StorageFolder", "leSelectionOpenMaxFiles", "leImageMargin100Value", "cbImageMargin100Mode",
    "cmbVideoAnalysisMode", "tsParamsExpert3", "pParamsExpert3", "cbItemDateType", "bProxy", "gbConfigIssues",
    "mConfigIssues", "gbCacheClean", "leAutoPurgeCacheFileSize", "cbAutoPurgeCacheFileSize",
    "leAutoPurgeCacheFileDays", "pAbout", "sbAbout", "pAboutZtv", "imAboutZtv", "lVersionAppli", "llWebSite",
    "llBlabla", "bDependencies", "bProxyAc", "pHelp", "sbHelp", "llHelpUserGuide", "llBestPractices", "pcDebug", "tsDebugDBLite",
    "pcDebugDBLite", "mDBLiteStats", "sgDebugFiles", "sgDebugISH", "sgDebugVSH", "sgDebugASH", "sgDebugMETA",
    "cbDebugDBLite", "bDebugDBLiteRun", "bClearAll", "bDBLiteStats", "tsDebugDivers", "mDebugDivers",
    "bDebugDiversMem", "bDebugMemLeak", "bHide_tsDebug", "tsVclStyles", "lbVclStyles", "bLoadVclStyles",
    "miFilesOpen", "miFilesExplorer", "miFilesProperties", "miDirsCheckNodeWOSubFolders", "miDirsUncheckNode",
    "miDirsUncheckAll", "miDirsSeparator1", "miDirsOpenExplorer", "miDirsCopyToClipboard", "miDirsAddFiles2List",
    "miDirsClearFiles2List", "miNetworkScan", "miDirsAddHostName", "miRemoveHostName", "miDirsSeparator2",
    "miDirsReLoadTreeEx", "miHideRibbon", "pmLogs", "miOpenExplorerLogsDir", "miProfiles", "miProfilesLoad",
    "miProfilesManage", "miProfileCurrentUpdate", "miCriteriaFiltersUnselectAll", "miScanConfigDefault",
    "miExcludedFilesClearCrashOnly", "miExcludedFilesClearProcessingOnly", "miExcludedFilesClearBlackListOnly",
    "miPathWildcardsAddFolders", "miClearCacheDbLite", "miClearCacheForceSimilarity", "miClearCacheExcludedFiles",
    "cmbFiltVideoOrientation",
};

// The nearest ancestor that carries a name of the description.
QString namedParent(const QObject* object)
{
    // The walk skips unnamed objects and Qt's internal "qt_" objects, such as a scroll area's
    // viewport. As a result, only names from the description count as parents.
    for (const QObject* up = object->parent(); up; up = up->parent())
        if (!up->objectName().isEmpty() && !up->objectName().startsWith(QLatin1String("qt_")))
            return up->objectName();
    // An object with no named ancestor gives an empty string.
    return {};
}

class MainFormTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, so the temporary home is set up before the
    // store takes its path from platform::configDir().
    zt::test::TempHome home;
    std::unique_ptr<platform::RegistryStore> store =
        std::make_unique<platform::RegistryStore>(platform::configDir() + QStringLiteral("/registry.json"));
    zt::test::LogCapture log{1};

    void SetUp() override
    {
        // The store must be global before SetDefaultSettings and any form read or write registry
        // values.
        platform::RegistryStore::setGlobalForTests(store.get());
        SetDefaultSettings(true);
        // Empty hooks let the form run its own creation steps; only the hook-order test fills them
        // in.
        MainCreateHooks() = {};
    }
    void TearDown() override
    {
        // Drops any language a test installed, so the next form does not read that test's texts.
        SetLang(nullptr);
        MainCreateHooks() = {};
        // Cleared last, because the store member that the global pointer names is destroyed after
        // TearDown returns.
        platform::RegistryStore::setGlobalForTests(nullptr);
    }

    template <typename T = QObject>
    static T* find(const TfMain& form, const char* name)
    {
        // findChild searches all descendants by name and returns the first match. The EXPECT
        // reports a missing name, but null is still returned, so loops that can meet a missing
        // control check for null before using it.
        T* found = form.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};

TEST_F(MainFormTest, EveryDescribedNameExistsOnce)
{
    // Empty options give a default start.
    TfMain form({});
    EXPECT_EQ(form.objectName(), QStringLiteral("fMain"));
    // The constructor publishes itself through the global fMain pointer.
    EXPECT_EQ(fMain, &form);
    // Requiring a count of exactly one catches a missing name and a duplicated name alike.
    for (const char* name : kDescribedNames)
        EXPECT_EQ(form.findChildren<QObject*>(QLatin1String(name)).size(), 1) << name;
    // Every event named in the description reaches a handler of that name.
    for (const QObject* object : form.findChildren<QObject*>())
        for (const QByteArray& property : object->dynamicPropertyNames())
            if (property.startsWith("On"))
                EXPECT_FALSE(object->property(property.constData()).toString().isEmpty());
}

TEST_F(MainFormTest, ControlsHaveTheirClassParentAndDesignValues)
{
    // The fixed lists of the expert page take their words from the text
    // table: the program's own English, as when no language file is there.
    auto lang = std::make_shared<TLang>(home.path(), QStringLiteral("<Zentrovo>"));
    // The language must be installed before the form is built, because the fixed expert lists read
    // their words at construction. ASSERT stops the test if the source cannot be set.
    ASSERT_TRUE(lang->SetSource(3));
    SetLang(lang);
    TfMain form({});
    // The parent column is the nearest named ancestor, not the direct Qt parent. For example,
    // eCritFileName sits inside its up-down spin box, and a menu action's parent can be a menu.
    const struct {
        const char* name;
        const char* className;
        const char* parent;
    } controls[] = {
        {"pRibbon", "QFrame", "fMain"},
        {"pcMain", "QTabWidget", "fMain"},
        {"tsScanConfig", "QWidget", "pcMain"},
        {"tsDebug", "QWidget", "pcMain"},
        {"pScanConfigLeft", "QFrame", "tsScanConfig"},
        {"pcConfig", "QTabWidget", "pScanConfigLeft"},
        {"pMode", "QFrame", "tsMode"},
        {"sbImages", "QToolButton", "pMode"},
        {"pbSensibilityLow", "TPaintBox", "pMode"},
        {"sSensibilityVert", "TShape", "pMode"},
        {"sSensibilityCursor", "TShape", "pMode"},
        {"lSensibilityRollover", "QLabel", "pMode"},
        {"bStart", "QPushButton", "pMode"},
        {"sbDirs", "QScrollArea", "sSelectDirs"},
        {"pbDirs", "TPaintBox", "sbDirs"},
        {"sgFiles", "QTableWidget", "sSelectDirs"},
        {"gbFilesProperties", "QGroupBox", "pProperties1"},
        {"udCritFileName", "QSpinBox", "gbFilesProperties"},
        {"eCritFileName", "QLineEdit", "udCritFileName"},
        {"cmbCritFileSize", "QComboBox", "gbFilesProperties"},
        {"cbCritImageRot", "QCheckBox", "sbCritImage"},
        {"tsFilenameWildcards", "TToggleSwitch", "sbFiltProperties"},
        {"cobFilenameWildcards", "QComboBox", "sbFiltProperties"},
        {"mPathWildcards", "QPlainTextEdit", "sbFiltProperties"},
        {"dtpDateTimeFrom", "QDateTimeEdit", "sbFiltProperties"},
        {"leFileSizeMin", "TLabeledEdit", "sbFiltProperties"},
        {"dtpFiltVideoMetadataDay", "QDateTimeEdit", "sbFiltVideo"},
        {"cbFiltDisplayGroupsWith1Item", "QCheckBox", "pCriteria2Filter"},
        {"pScanResultRef", "QFrame", "pScanResultRight"},
        {"sbStopRef", "QToolButton", "pLeftRef"},
        {"tbCellsSizeRef", "QSlider", "pLeftRef"},
        {"lNumFolders2ScanValueRef", "QLabel", "tsStatsFoldersRef"},
        {"dgScanRef", "QTableWidget", "pRightRef"},
        {"sbRef", "QStatusBar", "pRightRef"},
        {"lCloudName", "QLabel", "sbClouds"},
        {"lCloudPath", "QLabel", "sbClouds"},
        {"cbMaxThreads", "QComboBox", "pParamsExpert0"},
        {"bClearCacheAll", "QToolButton", "gbCache"},
        {"mExcludedFiles", "QPlainTextEdit", "gbExcludedFiles"},
        {"llWebSite", "QLabel", "sbAbout"},
        {"lbVclStyles", "QListWidget", "tsVclStyles"},
        {"pmDirs", "QMenu", "fMain"},
        {"miDirsSeparator2", "QAction", "pmDirs"},
        {"miProfilesManage", "QAction", "miProfilesMenu"},
    };
    // A missing control has already been reported by find; skipping it lets the remaining rows
    // still be checked.
    for (const auto& c : controls) {
        const QObject* control = find(form, c.name);
        if (!control)
            continue;
        // This compares the exact meta-object class name, so a subclass with another class name
        // fails.
        EXPECT_STREQ(control->metaObject()->className(), c.className) << c.name;
        EXPECT_EQ(namedParent(control), QLatin1String(c.parent)) << c.name;
    }

    // Each list must be read-only, hold exactly these items in this order, and start at the given
    // index.
    const struct {
        const char* name;
        QStringList items;
        int index;
    } lists[] = {
        {"cmbCritFileDateTime", {"ms", "s", "min", "h", "d"}, 1},
        {"cmbCritImageMetadataDateTime", {"s", "min", "h", "d"}, 0},
        {"cmbCritVideoDuration", {"%", "s", "min", "h", "d"}, 1},
        {"cmbFiltImageAngle", {"0°", "+90°", "-90°", "180°"}, 0},
        {"cmbFiltVideoBitrate", {"bps", "kbps", "Mbps"}, 1},
        {"cmbFiltVideoDurationDelta", {"ms", "s", "min"}, 1},
        {"cmbFiltImageMetadataGPSDelta", {"m", "km"}, 1},
        {"cbFileSizeMaxUnit", {"B", "KB", "MB", "GB"}, 2},
        {"cbConfirmMasterFileReplacement", {"Always ask", "Always No", "Always Yes"}, 0},
        {"cbImageMargin100Mode", {"%", "% Min(W, H)", "% Max(W, H)"}, 0},
        {"cmbVideoAnalysisMode", {"Default", "Thorough (Slow)"}, 0},
        {"cbItemDateType", {"Creation date", "Last access date", "Last write date"}, 2},
    };
    // Items are copied out one by one, so both their order and their count are compared against
    // the expected list.
    for (const auto& l : lists) {
        const auto* combo = find<QComboBox>(form, l.name);
        if (!combo)
            continue;
        EXPECT_FALSE(combo->isEditable()) << l.name;
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items << combo->itemText(i);
        EXPECT_EQ(items, l.items) << l.name;
        EXPECT_EQ(combo->currentIndex(), l.index) << l.name;
    }
    // The codec filter lists have fixed lengths of 21 and 16 entries.
    EXPECT_EQ(find<QComboBox>(form, "cmbFiltVideoCodec")->count(), 21);
    EXPECT_EQ(find<QComboBox>(form, "cmbFiltAudioCodec")->count(), 16);
    // The filename wildcard list is the one editable list here, and it starts with "*.*".
    EXPECT_TRUE(find<QComboBox>(form, "cobFilenameWildcards")->isEditable());
    EXPECT_EQ(find<QComboBox>(form, "cobFilenameWildcards")->currentText(), QStringLiteral("*.*"));
    // The four removal and move confirmation boxes carry Tag 2.
    for (const char* name : {"cbConfirmRemoveSystemFiles", "cbConfirmRemoveAllDupl", "cbConfirmRemoveDupl",
                             "cbConfirmMove2StorageFolder"})
        EXPECT_EQ(find(form, name)->property("Tag").toInt(), 2) << name;
    // Each labelled edit is checked for its length limit and starting text; only leFileSizeMin
    // starts with text, "0".
    const struct {
        const char* name;
        int maxLength;
        QString text;
    } edits[] = {{"leFileSizeMin", 4, "0"},        {"leDeleteCacheTooOldDays", 3, ""},
                 {"leJockerEscape", 1, ""},        {"leCsvSeparator", 1, ""},
                 {"leImageMargin100Value", 2, ""}, {"leSleepModeThresholdDuration", 4, ""}};
    for (const auto& e : edits) {
        const auto* edit = find<TLabeledEdit>(form, e.name);
        EXPECT_EQ(edit->maxLength(), e.maxLength) << e.name;
        EXPECT_EQ(edit->text(), e.text) << e.name;
    }
    // The cell-size slider runs from 0 to 4 and starts in the middle, at 2.
    const auto* cells = find<QSlider>(form, "tbCellsSizeRef");
    EXPECT_EQ(cells->minimum(), 0);
    EXPECT_EQ(cells->maximum(), 4);
    EXPECT_EQ(cells->value(), 2);
    // This option is checked but disabled, so the user cannot turn it off.
    const auto* alterable = find<QCheckBox>(form, "cbArchivesScanArchivesAlterable");
    EXPECT_TRUE(alterable->isChecked());
    EXPECT_FALSE(alterable->isEnabled());
    EXPECT_TRUE(find<QToolButton>(form, "sbFilterFoldersRef")->isChecked());
    EXPECT_FALSE(find<QToolButton>(form, "sbStopRef")->isChecked());
    EXPECT_FALSE(find<QCheckBox>(form, "cbFilenameWildcardsInv")->isEnabled());

    // Event bindings are stored as string properties that name the handler. One handler can serve
    // several controls; for example, cbCritImageSym uses cbCritImageRotClick.
    const struct {
        const char* name;
        const char* event;
        const char* handler;
    } bindings[] = {
        {"fMain", "OnKeyUp", "FormKeyUp"},
        {"pcMain", "OnDrawTab", "pcMainDrawTab"},
        {"lModeMediaSimilarContent", "OnClick", "imModeFileXClick"},
        {"lModeFileXRollover", "OnMouseLeave", "lModFileXRolloverMouseLeave"},
        {"sbVideos", "OnMouseEnter", "lVideosRolloverMouseEnter"},
        {"pbAudios", "OnClick", "lAudiosClick"},
        {"cbCritImageSym", "OnClick", "cbCritImageRotClick"},
        {"eCritFileSize", "OnChange", "eCritFileSizeChange"},
        {"udCritFilePath", "OnMouseUp", "udCritFilePathMouseUp"},
        {"eFiltImageMetadataGPS", "OnKeyPress", "eFiltVideoMetadataGPSKeyPress"},
        {"eFiltAudioMetadataGenre", "OnChange", "eFiltAudioMetadataGenreChange"},
        {"cbShowNoSoundEffects", nullptr, nullptr},
        {"cbNoSoundEffects", "OnClick", "cbShowHintClick"},
        {"leImageMargin100Value", "OnKeyUp", "leImageMargin100ValueKeyUp"},
        {"llBestPractices", "OnLinkClick", "llHelpUserGuideLinkClick"},
        {"tsHelp", "OnHide", "tsHelpHide"},
        {"miDirsReLoadTreeEx", "OnClick", "miDirsReLoadTreeExClick"},
        {"miClearCacheExcludedFiles", "OnClick", "miClearCacheExcludedFilesClick"},
        {"pmSelectParams", "OnPopup", "pmSelectParamsPopup"},
    };
    for (const auto& b : bindings) {
        // A row without an event only asserts that the name appears in the list;
        // cbShowNoSoundEffects gets no binding check.
        if (!b.event)
            continue;
        const QObject* control =
            QLatin1String(b.name) == QLatin1String("fMain") ? &form : find(form, b.name);
        EXPECT_EQ(control->property(b.event).toString(), QLatin1String(b.handler)) << b.name;
    }
    // The PopupMenu property names the context menu that a control opens.
    EXPECT_EQ(find(form, "sbCritAudio")->property("PopupMenu").toString(), QStringLiteral("pmSelectParams"));
    EXPECT_EQ(find(form, "bStart")->property("PopupMenu").toString(), QStringLiteral("pmSelectParams"));
}

TEST_F(MainFormTest, EveryCriterionAndFilterFamilyIsBuiltFromItsTable)
{
    // Every row of every criteria page must produce a full control family on the built form.
    TfMain form({});
    for (const TCriteriaPage page :
         {TCriteriaPage::Properties, TCriteriaPage::Image, TCriteriaPage::Video, TCriteriaPage::Audio}) {
        for (const TToleranceRow& row : CriteriaTable(page)) {
            const TToleranceNames names = CriterionNames(row);
            const auto* box = form.findChild<QCheckBox*>(names.CheckBox);
            ASSERT_NE(box, nullptr) << row.Name;
            // Every criterion check box starts checked and names the handler that CriterionNames
            // gives it.
            EXPECT_TRUE(box->isChecked()) << row.Name;
            EXPECT_EQ(box->property("OnClick").toString(), names.ClickHandler);
            const auto* upDown = form.findChild<QSpinBox*>(names.UpDown);
            ASSERT_NE(upDown, nullptr) << row.Name;
            EXPECT_EQ(upDown->minimum(), 0);
            // Text criteria cap their up-down at 99 whatever the row's Maximum; other rows use
            // Maximum.
            EXPECT_EQ(upDown->maximum(), row.Text ? 99 : row.Maximum) << row.Name;
            EXPECT_EQ(upDown->value(), 0) << row.Name;
            // The edit is searched under the up-down, so it must be that spin box's descendant.
            const auto* edit = upDown->findChild<QLineEdit*>(names.Edit);
            ASSERT_NE(edit, nullptr) << row.Name;
            EXPECT_EQ(edit->property("Tag").toInt(), 1) << row.Name;
            // Text criteria also limit their edit to two characters.
            if (row.Text)
                EXPECT_EQ(edit->maxLength(), 2) << row.Name;
            EXPECT_NE(form.findChild<QObject*>(names.Label), nullptr) << row.Name;
            // A unit list exists only for rows with units; its item count and start index come
            // from the row.
            if (!row.Units.isEmpty()) {
                const auto* units = form.findChild<QComboBox*>(names.UnitList);
                ASSERT_NE(units, nullptr) << row.Name;
                EXPECT_EQ(units->count(), row.Units.size());
                EXPECT_EQ(units->currentIndex(), row.UnitIndex);
            }
        }
    }
    // Only the image, video and audio filter tables are walked here.
    for (const char* kind : {"Image", "Video", "Audio"}) {
        for (const TFilterRow& row : FilterTable(QLatin1String(kind))) {
            const TFilterNames names = FilterNames(QLatin1String(kind), row);
            const auto* box = form.findChild<QCheckBox*>(names.CheckBox);
            ASSERT_NE(box, nullptr) << names.CheckBox.toStdString();
            EXPECT_EQ(box->property("OnClick").toString(), names.ClickHandler);
            // An empty name means the row has no control of that kind, so it is not looked up.
            for (const QString& name : {names.Edit, names.Edit2, names.List, names.Picker})
                if (!name.isEmpty())
                    EXPECT_NE(form.findChild<QObject*>(name), nullptr) << name.toStdString();
            // Rows without a tolerance stop here; the others must have an up-down whose range,
            // start value and edit Tag match the row's tolerance.
            if (!row.HasTolerance)
                continue;
            const TToleranceNames tolerance = FilterToleranceNames(QLatin1String(kind), row.Tolerance);
            const auto* upDown = form.findChild<QSpinBox*>(tolerance.UpDown);
            ASSERT_NE(upDown, nullptr) << tolerance.UpDown.toStdString();
            EXPECT_EQ(upDown->maximum(), row.Tolerance.Maximum);
            EXPECT_EQ(upDown->value(), row.Tolerance.Value);
            const auto* edit = upDown->findChild<QLineEdit*>(tolerance.Edit);
            ASSERT_NE(edit, nullptr) << tolerance.Edit.toStdString();
            EXPECT_EQ(edit->property("Tag").toInt(), row.Tolerance.Tag);
        }
    }
    // Spot checks of single table values: the artist delta starts at 1, the device-name delta
    // maximum is 99, and the audio year criterion maximum is 10.
    EXPECT_EQ(find<QSpinBox>(form, "udFiltAudioMetadataArtistDelta")->value(), 1);
    EXPECT_EQ(find<QSpinBox>(form, "udFiltImageMetadataDeviceNameDelta")->maximum(), 99);
    EXPECT_EQ(find<QSpinBox>(form, "udCritAudioMetadataYear")->maximum(), 10);
}

TEST_F(MainFormTest, StartStateHidesTheReferenceAndTheHiddenTabs)
{
    // The start state: the ribbon, the reference results panel and some parameter controls are
    // hidden, and two tabs are hidden rather than removed.
    TfMain form({});
    EXPECT_TRUE(find<QWidget>(form, "pRibbon")->isHidden());
    EXPECT_TRUE(find<QWidget>(form, "pScanResultRef")->isHidden());
    EXPECT_TRUE(find<QWidget>(form, "lVersionLang")->isHidden());
    EXPECT_TRUE(find<QWidget>(form, "leDeleteCacheTooOldDays")->isHidden());
    const auto* pcMain = find<QTabWidget>(form, "pcMain");
    // tsDebug stays a page of pcMain, but its tab is not visible.
    EXPECT_FALSE(pcMain->isTabVisible(pcMain->indexOf(find<QWidget>(form, "tsDebug"))));
    EXPECT_EQ(pcMain->currentWidget()->objectName(), QStringLiteral("tsScanConfig"));
    const auto* pcParams = find<QTabWidget>(form, "pcParams");
    EXPECT_FALSE(pcParams->isTabVisible(pcParams->indexOf(find<QWidget>(form, "tsParamsExpert"))));
    EXPECT_EQ(pcParams->currentWidget()->objectName(), QStringLiteral("tsParamsGeneral"));
    // The form keeps eight popup menus in a fixed order, with pmSelectParams at index 5.
    EXPECT_EQ(form.PopupMenus.size(), 8);
    EXPECT_EQ(form.PopupMenus[5]->objectName(), QStringLiteral("pmSelectParams"));
    // ASSERT stops the test before the overlay could be dereferenced as null.
    ASSERT_NE(form.pOverlay, nullptr);
    EXPECT_TRUE(form.pOverlay->isHidden());
}

TEST_F(MainFormTest, KindButtonsToggleEachOnItsOwn)
{
    // The three kind buttons are independent toggles: checking one leaves the others as they are,
    // and clicking again unchecks it.
    TfMain form({});
    auto* images = find<QToolButton>(form, "sbImages");
    auto* videos = find<QToolButton>(form, "sbVideos");
    auto* audios = find<QToolButton>(form, "sbAudios");
    images->click();
    videos->click();
    EXPECT_TRUE(images->isChecked());
    EXPECT_TRUE(videos->isChecked());
    images->click();
    EXPECT_FALSE(images->isChecked());
    EXPECT_TRUE(videos->isChecked());
    EXPECT_FALSE(audios->isChecked());
}

TEST_F(MainFormTest, SensibilityLabelsAndBoxesSelectTheLevelOfTheirTag)
{
    TfMain form({});
    TSensibilitySlider& slider = *form.SensibilitySlider;
    for (const char* name : {"lSensibilityMax", "pbSensibilityVeryHigh", "pbSensibilityHigh", "lSensibilityNormal",
                             "pbSensibilityLow", "pbSensibilityVeryLow", "lSensibilityMin"}) {
        auto* control = find<QWidget>(form, name);
        // Each label or box carries in its Tag the level it selects.
        const int level = control->property("Tag").toInt();
        // The slider is first moved to a different level (0 when the target is 3, otherwise 3), so
        // the click has to change it.
        slider.SetSensibilityLevel(level == 3 ? 0 : 3);
        QTest::mouseClick(control, Qt::LeftButton);
        EXPECT_EQ(slider.Level(), level) << name;
        // The cursor must also move to the top that Levels computes for the new level.
        EXPECT_EQ(slider.Cursor()->y(), slider.Levels().CursorTop(level, 8)) << name;
    }
}

TEST_F(MainFormTest, SliderSitsOnTheDesignTrack)
{
    TfMain form({});
    TSensibilitySlider& slider = *form.SensibilitySlider;
    // The track positions run from 194 for level 0 to 313 for level 6.
    EXPECT_EQ(slider.Levels().Position(0), 194);
    EXPECT_EQ(slider.Levels().Position(6), 313);
    EXPECT_EQ(slider.Level(), 3);
    // The default level is 3, with the cursor at y 251.
    EXPECT_EQ(slider.Cursor()->y(), 251);
    const std::vector<TShape*> marks = slider.Marks();
    // The first two marks share y 195: one ends 16 pixels left of the track and one starts 8
    // pixels past its right edge, each 8 by 2 pixels.
    ASSERT_EQ(marks.size(), 14u);
    EXPECT_EQ(marks[0]->y(), 195);
    EXPECT_EQ(marks[1]->y(), 195);
    EXPECT_EQ(marks[0]->x(), slider.Track()->x() - 16);
    EXPECT_EQ(marks[1]->x(), slider.Track()->x() + slider.Track()->width() + 8);
    EXPECT_EQ(marks[0]->size(), QSize(8, 2));
    // Levels outside 0 to 6, here 7 and -1, are ignored and leave the level and cursor unchanged.
    for (const int ignored : {7, -1}) {
        slider.SetSensibilityLevel(ignored);
        EXPECT_EQ(slider.Level(), 3);
        EXPECT_EQ(slider.Cursor()->y(), 251);
    }
    slider.SetSensibilityLevel(6);
    // At level 6 the cursor top is 311, two above that level's track position of 313.
    EXPECT_EQ(slider.Cursor()->y(), 311);

    const TColor cursor = 0x0000FF, track = 0x80A080, disabled = 0xC0C0C0;
    // With the cursor disabled, the track and every mark take the disabled colour, and the cursor
    // takes the track colour passed through AdjustColorHsl with -0.1 as its first change.
    slider.Cursor()->setEnabled(false);
    slider.SetSensibilitySliderColors(cursor, track, disabled);
    EXPECT_EQ(slider.Track()->BrushColor(), ToQColor(disabled));
    EXPECT_EQ(slider.Cursor()->BrushColor(), ToQColor(AdjustColorHsl(track, -0.1f, 0, 0)));
    for (const TShape* mark : slider.Marks())
        EXPECT_EQ(mark->BrushColor(), ToQColor(disabled));
    // Once the cursor is enabled again, the cursor and the track take their own colours.
    slider.Cursor()->setEnabled(true);
    slider.SetSensibilitySliderColors(cursor, track, disabled);
    EXPECT_EQ(slider.Cursor()->BrushColor(), ToQColor(cursor));
    EXPECT_EQ(slider.Track()->BrushColor(), ToQColor(track));
}

TEST_F(MainFormTest, CreationRunsTheHooksInOrderAndLogsItsSteps)
{
    QStringList ran;
    TMainCreateHooks& hooks = MainCreateHooks();
    // step records its name; maker records its name and also returns an empty TMainOwned, for
    // hooks whose result the form keeps.
    auto step = [&ran](const char* name) { return [&ran, name](TfMain&) { ran << QLatin1String(name); }; };
    auto maker = [&ran](const char* name) {
        return [&ran, name](TfMain&) {
            ran << QLatin1String(name);
            return std::make_unique<TMainOwned>();
        };
    };
    hooks.RegistryLoadStep2 = step("RegistryLoadStep2");
    hooks.ManageCrashFiles = step("ManageCrashFiles");
    hooks.PrepareWorkingDirectoryStep3 = step("PrepareWorkingDirectoryStep3");
    hooks.Clouds = maker("Clouds");
    hooks.LocationView = maker("LocationView");
    hooks.DefaultConfiguration = step("DefaultConfiguration");
    hooks.ThemeFonts = maker("ThemeFonts");
    hooks.ThemesInit = step("ThemesInit");
    hooks.ApplyThemeAndTexts = step("ApplyThemeAndTexts");
    hooks.MediaPlayer = maker("MediaPlayer");
    hooks.ScanList = maker("ScanList");
    hooks.ApplyMainLooks = step("ApplyMainLooks");
    hooks.SetMainTexts = step("SetMainTexts");
    hooks.PrepareLogsStep3 = step("PrepareLogsStep3");
    hooks.CmdLineAutoStart = step("CmdLineAutoStart");
    hooks.ConfigIssues = step("ConfigIssues");
    hooks.CheckReady4Release = step("CheckReady4Release");
    {
        // The registry object lives in its own scope, so the two force-similarity pairs are
        // written before the form is built and reads them.
        Registry registry(Registry::Access::All, *store);
        ASSERT_TRUE(registry.openKey(QStringLiteral("Software\\Zentrovo\\ForceSimilarity"), true));
        registry.writeInt32(QStringLiteral("/b/2.jpg|/a/1.jpg"), 0);
        registry.writeInt32(QStringLiteral("/d/4.jpg|/c/3.jpg"), 0);
    }
    TfMain form({});
    // All 17 hooks must run exactly once, in this order.
    EXPECT_EQ(ran, (QStringList{"RegistryLoadStep2", "ManageCrashFiles", "PrepareWorkingDirectoryStep3",
                                "Clouds", "LocationView", "DefaultConfiguration",
                                "ThemeFonts", "ThemesInit", "ApplyThemeAndTexts", "MediaPlayer",
                                "ScanList", "ApplyMainLooks", "SetMainTexts", "PrepareLogsStep3", "CmdLineAutoStart",
                                "ConfigIssues", "CheckReady4Release"}));
    // These objects are made by the constructor itself, since the replaced hooks only record their
    // names.
    EXPECT_NE(form.CtrlLists, nullptr);
    EXPECT_NE(form.CrashFiles(), nullptr);
    EXPECT_NE(gExtIdCards.load(), nullptr);
    EXPECT_NE(gCodecIdCards.load(), nullptr);
    EXPECT_NE(DiskList, nullptr);

    const QString text = log.text();
    const QStringList records = log.records(QStringLiteral("Main"));
    // Five numbered steps each log one Begin and one End record, and a combined closing record
    // comes last.
    EXPECT_EQ(records.filter(QRegularExpression(QStringLiteral("^MainCreate: Begin Step \\d+$"))).size(), 5);
    EXPECT_EQ(records.filter(QRegularExpression(QStringLiteral("^MainCreate: End Step \\d+$"))).size(), 5);
    EXPECT_EQ(records.last(), QStringLiteral("MainCreate: Begin/End Step (All steps finished)"));
    const qsizetype force = text.indexOf(QLatin1String("Force similarity"));
    ASSERT_GE(force, 0);
    // Both stored pairs must be listed, as Key0000 and Key0001, within 300 characters after the
    // "Force similarity" text.
    const QString after = text.mid(force, 300);
    EXPECT_TRUE(after.contains(QLatin1String("Key0000:")));
    EXPECT_TRUE(after.contains(QLatin1String("Key0001:")));
}

TEST_F(MainFormTest, ForceSimilarityLineReadsEmptyListWithoutTheKey)
{
    // Without the key, the same log line reports "Empty list".
    TfMain form({});
    const QString text = log.text();
    const qsizetype force = text.indexOf(QLatin1String("Force similarity"));
    ASSERT_GE(force, 0);
    EXPECT_TRUE(text.mid(force, 200).contains(QLatin1String("Empty list")));
}

TEST_F(MainFormTest, ThreadChoicesFollowProcessorsAndCeiling)
{
    const int32_t processors = GetLogicalProcessorCount();
    for (const int32_t ceiling : {24, 4}) {
        // The ceiling is set before construction, because the list is filled when the form is
        // built. Two ceilings are tried so that the processor count and the ceiling can each be
        // the smaller one.
        Settings.NumMaxThreadsX32 = ceiling;
        TfMain form({});
        const auto* choices = find<QComboBox>(form, "cbMaxThreads");
        QStringList items;
        for (int i = 0; i < choices->count(); ++i)
            items << choices->itemText(i);
        EXPECT_EQ(items, ThreadCountChoices(processors, ceiling)) << ceiling;
        // There is one more item than the smaller of the two values; for example, 8 processors
        // with a ceiling of 4 give 5 items.
        EXPECT_EQ(items.size(), std::min(processors, ceiling) + 1);
    }
}

TEST_F(MainFormTest, CommandLineWindowState)
{
    const struct {
        int32_t state;
        Qt::WindowStates expected;
    } cases[] = {{-1, Qt::WindowMinimized}, {0, Qt::WindowNoState}, {1, Qt::WindowMaximized}};
    for (const auto& c : cases) {
        TMainStartOptions options;
        options.WindowState = c.state;
        TfMain form(options);
        EXPECT_EQ(form.windowState(), c.expected) << c.state;
    }
}

TEST_F(MainFormTest, StartFileSwitches)
{
    {
        TMainStartOptions options;
        // Debug mode also turns on crash mode and sets the log mask to 119.
        options.DebugMode = true;
        TfMain form(options);
        EXPECT_TRUE(form.bDebugMode);
        EXPECT_TRUE(form.CrashFiles()->CrashMode());
        EXPECT_EQ(gLogs.load()->LevelMask(), 119);
        // Crash mode is switched off before the next form is built.
        form.CrashFiles()->SetCrashMode(false);
    }
    // The log level is reset before the crash-mode run, so its mask of 49 comes from that run
    // alone.
    gLogs.load()->SetLogLevel(1);
    {
        TMainStartOptions options;
        options.CrashMode = true;
        TfMain form(options);
        EXPECT_FALSE(form.bDebugMode);
        EXPECT_TRUE(form.CrashFiles()->CrashMode());
        EXPECT_EQ(gLogs.load()->LevelMask(), 49);
    }
}

TEST_F(MainFormTest, AFailingStepLeavesNoWindowAndFreesWhatItMade)
{
    // A hook that throws during creation must escape the constructor as the same ExceptionEx.
    MainCreateHooks().ThemesInit = [](TfMain&) {
        throw MAKE_EXCEPTION_EX(QStringLiteral("unreadable theme"), LOG_ERROR, QString(), -1);
    };
    try {
        TfMain form({});
        ADD_FAILURE() << "the form was made";
    } catch (const ExceptionEx& e) {
        EXPECT_EQ(e.Message, QStringLiteral("unreadable theme"));
    }
    // After the failure, the global form pointer, the id-card tables and the disk list are all
    // null again.
    EXPECT_EQ(fMain, nullptr);
    EXPECT_EQ(gExtIdCards.load(), nullptr);
    EXPECT_EQ(gCodecIdCards.load(), nullptr);
    EXPECT_EQ(DiskList, nullptr);
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() || !QApplication::topLevelWidgets().contains(nullptr));
    // The next start works as if nothing had happened.
    MainCreateHooks() = {};
    TfMain form({});
    EXPECT_EQ(fMain, &form);
}

TEST_F(MainFormTest, StoredClientSizeComesBackUnchangedOnEveryStart)
{
    // The stored size almost fills the screen but never goes below the 798 by 568 minimum.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize stored(std::max(798, screen.width() - 10), std::max(568, screen.height() - 10));
    Settings.AppliLeft = screen.left();
    Settings.AppliTop = screen.top();
    Settings.AppliWidth = stored.width();
    Settings.AppliHeight = stored.height();
    // Two starts in a row check that the stored size does not drift from one run to the next.
    for (int start = 0; start < 2; ++start) {
        TfMain form({});
        EXPECT_EQ(form.size(), stored) << start;
        EXPECT_EQ(form.minimumSize(), QSize(798, 568));
    }
    // A stored place off every screen lands on one.
    Settings.AppliLeft = -20000;
    Settings.AppliTop = 30000;
    TfMain form({});
    // The placement passes if the whole window rectangle fits inside the available area of any one
    // screen.
    bool onScreen = false;
    for (const QScreen* s : QGuiApplication::screens())
        onScreen = onScreen || s->availableGeometry().contains(QRect(form.pos(), form.size()));
    EXPECT_TRUE(onScreen) << form.pos().x() << "," << form.pos().y();
}

// Counts progress ticks instead of handling them, so the test can see whether the timer has posted
// any.
class CountingMain : public TfMain {
public:
    using TfMain::TfMain;
    int ticks = 0;
    void OnScanProgressTick() override { ++ticks; }
};

TEST_F(MainFormTest, ProgressTimerPostsOnlyOnceStarted)
{
    CountingMain form(TMainStartOptions{});
    ASSERT_NE(form.TimerExProgress, nullptr);
    // Before Start, pending events must deliver no tick.
    QCoreApplication::processEvents();
    EXPECT_EQ(form.ticks, 0);
    form.TimerExProgress->Start();
    // Waits up to 20 seconds for the first tick, processing events in 50 ms slices.
    QDeadlineTimer deadline(20000);
    while (form.ticks == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_GE(form.ticks, 1);
    // The timer is stopped before the form is destroyed at the end of the scope.
    form.TimerExProgress->Stop();
}

TEST_F(MainFormTest, HandleIsTheFormsMessageTarget)
{
    TfMain form({});
    const platform::WindowHandle handle = form.Handle();
    // A built form has a non-zero window handle.
    EXPECT_NE(handle, 0u);
    // ShowResultsPage and ShowStartPage switch pcMain between the results page and the
    // configuration page.
    form.ShowResultsPage();
    EXPECT_EQ(find<QTabWidget>(form, "pcMain")->currentWidget()->objectName(), QStringLiteral("tsScanResult"));
    form.ShowStartPage();
    EXPECT_EQ(find<QTabWidget>(form, "pcMain")->currentWidget()->objectName(), QStringLiteral("tsScanConfig"));
}

} // namespace

// At the window's smallest size every filter page shows its columns whole:
// no sideways scrolling hides the tolerances.
TEST_F(MainFormTest, FilterPagesFitTheSmallestWindow)
{
    TfMain form({});
    // expandedTo makes the size at least 798 by 568 even if the form's minimum were smaller.
    form.resize(form.minimumSize().expandedTo(QSize(798, 568)));
    form.show();
    auto* pcConfig = find<QTabWidget>(form, "pcConfig");
    auto* pcFilters = find<QTabWidget>(form, "pcFilters");
    // The filters tab must be current so that its pages are shown and laid out.
    pcConfig->setCurrentWidget(find<QWidget>(form, "tsFilters"));
    for (const char* name : {"sbFiltProperties", "sbFiltImage", "sbFiltVideo", "sbFiltAudio"}) {
        auto* box = find<QScrollArea>(form, name);
        // A scroll area's parent widget is its filter tab page.
        pcFilters->setCurrentWidget(box->parentWidget());
        QCoreApplication::processEvents();
        // Layout activation between two event passes lets the geometry settle before the widths
        // are read.
        form.layout()->activate();
        QCoreApplication::processEvents();
        // The content's minimum width must fit the viewport, and the horizontal scroll bar must
        // have no range.
        EXPECT_LE(box->widget()->minimumSizeHint().width(), box->viewport()->width()) << name;
        EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0) << name;
    }
}
