#include "foundation/widgets/LabeledEdit.h"
#include "platform/Locations.h"
#include "platform/Registry.h"
#include "platform/RegistryStore.h"
#include "settings/ProgramKey.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"
#include "ui/main/Main.h"
#include "ui/main/profiles/MainProfiles.h"
#include "ui/main/profiles/MainControlsSettings.h"
#include "ui/main/lifecycle/MainCreateHooks.h"
#include "ui/main/MainWindowFixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <memory>

namespace {

class MainControlsSettings : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        MainCreateHooks().RegistryLoadStep2 = [](TfMain& f) { RegistryLoadStep2(f); };
    }
    static int32_t stored(const char* subKey, const char* name)
    {
        Registry registry(Registry::Access::Read);
        EXPECT_TRUE(registry.openKey(ProgramSubKey(QLatin1String(subKey)), false));
        return registry.readInt32(QLatin1String(name));
    }
};

TEST_F(MainControlsSettings, FirstStartShowsTheDefaultsAndTheClosingStoresWhatTheControlsShow)
{
    form = std::make_unique<TfMain>(TMainStartOptions{});
    EXPECT_TRUE(find<QCheckBox>("cbShowExif")->isChecked());
    EXPECT_FALSE(find<QCheckBox>("cbScanArchives")->isChecked());
    EXPECT_EQ(find<QComboBox>("cbItemDateType")->currentIndex(), 2);
    EXPECT_EQ(find<QComboBox>("cbAutoPurgeCacheFileSize")->currentIndex(), 1);
    EXPECT_EQ(find<TLabeledEdit>("leArchivesSizeMax")->text(), QStringLiteral("100"));
    EXPECT_EQ(find<TLabeledEdit>("leJockerEscape")->text(), QStringLiteral("\\"));
    EXPECT_EQ(find<QLineEdit>("eTrash")->text(), platform::workingDir() + QStringLiteral("/Storage"));
    EXPECT_EQ(find<TLabeledEdit>("leDeleteCacheTooOldDays")->text(), QStringLiteral("180"));

    find<QCheckBox>("cbScanArchives")->setChecked(true);
    find<QComboBox>("cbDateFormat")->setCurrentIndex(2);
    find<TLabeledEdit>("leArchivesSizeMax")->setText(QStringLiteral("7x"));
    find<TLabeledEdit>("leAutoPurgeCacheFileDays")->setText(QStringLiteral("12"));
    SaveControlsSettings(*form);
    EXPECT_EQ(stored("Controls", "ScanArchives"), 1);
    EXPECT_EQ(stored("Controls", "DateFormat"), 2);
    EXPECT_EQ(stored("ParamsExpert", "ArchivesSizeMax"), 100);
    EXPECT_EQ(stored("ParamsExpert", "AutoPurgeCacheFileDays"), 12);

    // The next start reads them back; a thread index past the list's end
    // falls back to no limit rather than to no selection.
    const int32_t threads = find<QComboBox>("cbMaxThreads")->count();
    {
        Registry registry(Registry::Access::All);
        ASSERT_TRUE(registry.openKey(ProgramSubKey(QStringLiteral("Controls")), false));
        registry.writeInt32(QStringLiteral("NumMaxThreads"), threads + 3);
    }
    form.reset();
    form = std::make_unique<TfMain>(TMainStartOptions{});
    EXPECT_TRUE(find<QCheckBox>("cbScanArchives")->isChecked());
    EXPECT_EQ(find<QComboBox>("cbDateFormat")->currentIndex(), 2);
    EXPECT_EQ(find<TLabeledEdit>("leAutoPurgeCacheFileDays")->text(), QStringLiteral("12"));
    EXPECT_EQ(find<QComboBox>("cbMaxThreads")->currentIndex(), 0);
}

} // namespace

#include "ui/main/config/MainDefaultConfiguration.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QMenu>
#include <QSpinBox>

namespace {

class MainDefaultConfigurationTest : public MainControlsSettings {
protected:
    void SetUp() override
    {
        MainControlsSettings::SetUp();
        MainCreateHooks().DefaultConfiguration = [](TfMain& f) { DefaultConfiguration(f); };
    }
    QDateTime picked(const char* name) const { return find<QDateTimeEdit>(name)->dateTime(); }
};

TEST_F(MainDefaultConfigurationTest, TheFormStartsFromTheDefaultsAndTheMenuPutsThemBack)
{
    form = std::make_unique<TfMain>(TMainStartOptions{});
    auto* masks = find<QComboBox>("cobFilenameWildcards");
    QStringList items;
    for (int i = 0; i < masks->count(); ++i)
        items << masks->itemText(i);
    EXPECT_EQ(items, DefaultFilenameMasks());
    EXPECT_EQ(items.value(0), QStringLiteral("*.*"));
    EXPECT_TRUE(items.value(3).startsWith(QStringLiteral("*.oga|*.wav|*.mp3")));
    EXPECT_EQ(picked("dtpDateTimeFrom").time(), QTime(0, 0));
    EXPECT_EQ(picked("dtpDateTimeTo"), picked("dtpDateTimeFrom").addDays(1));
    EXPECT_EQ(find<QDateTimeEdit>("dtpDateTimeFrom")->displayFormat(), QStringLiteral("dd/MM/yyyy HH:mm"));
    EXPECT_EQ(find<QComboBox>("cmbCritVideoDuration")->currentIndex(), 2);
    EXPECT_EQ(find<QComboBox>("cmbCritFileDateTime")->currentIndex(), 1);
    EXPECT_EQ(find<QComboBox>("cmbFiltVideoBitrate")->currentIndex(), 1);
    EXPECT_EQ(find<QComboBox>("cbFileSizeMaxUnit")->currentIndex(), 3);
    EXPECT_EQ(find<TLabeledEdit>("leFileSizeMax")->text(), QStringLiteral("100"));
    EXPECT_TRUE(find<QCheckBox>("cbFiltDisplayGroupsWith1Item")->isChecked());
    EXPECT_TRUE(find<QAbstractButton>("sbImages")->isChecked());
    EXPECT_EQ(form->GetScanMode(), 1);

    // The user's changes, a ticked profile and another date format.
    find<QCheckBox>("cbCritImageRot")->setChecked(true);
    find<QSpinBox>("udCritFileName")->setValue(3);
    find<QComboBox>("cmbCritAudioDuration")->setCurrentIndex(0);
    masks->addItem(QStringLiteral("*.xyz"));
    find<QComboBox>("cbDateFormat")->setCurrentIndex(1);
    form->cbDateFormatChange(nullptr);
    EXPECT_EQ(find<QDateTimeEdit>("dtpFiltImageMetadataDay")->displayFormat(), QStringLiteral("yyyy/MM/dd"));
    QAction* ticked = form->Profiles().GetCheckedProfileItem();
    ASSERT_NE(ticked, nullptr);

    form->miScanConfigDefaultClick(nullptr); // as the creation calls it
    EXPECT_TRUE(ticked->isChecked());
    EXPECT_FALSE(find<QCheckBox>("cbCritImageRot")->isChecked());
    EXPECT_EQ(find<QSpinBox>("udCritFileName")->value(), 0);
    EXPECT_EQ(find<QComboBox>("cmbCritAudioDuration")->currentIndex(), 2);
    EXPECT_EQ(masks->count(), 6);
    EXPECT_EQ(find<QDateTimeEdit>("dtpDateTimeTo")->displayFormat(), QStringLiteral("yyyy/MM/dd HH:mm"));

    form->miScanConfigDefaultClick(ticked); // the menu item
    EXPECT_FALSE(ticked->isChecked());
}

} // namespace

#include "foundation/Crashfiles.h"
#include "platform/RegistryError.h"
#include "ui/main/lifecycle/MainCrashReport.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>

namespace {

class MainCrashReportTest : public MainControlsSettings {
protected:
    void SetUp() override
    {
        MainControlsSettings::SetUp();
        MainCreateHooks().ManageCrashFiles = [](TfMain& f) { ManageCrashFiles(f); };
        MainCreateHooks().PrepareWorkingDirectoryStep3 = [](TfMain& f) { PrepareWorkingDirectoryStep3(f); };
    }
    // What a run killed during a scan leaves behind.
    static void leaveScanRunning(const QString& params)
    {
        Registry registry(Registry::Access::All);
        ASSERT_TRUE(registry.openKey(ProgramSubKey(QStringLiteral("Crash")), true));
        registry.writeInt32(QStringLiteral("ScanRunning"), 1);
        registry.writeString(QStringLiteral("LastScanParams"), params);
        // The one-byte mark beside the settings file, set as a scan's start sets it.
        const QString settings = platform::RegistryStore::global().filePath();
        const QString folder = settings.left(settings.lastIndexOf(u'/'));
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile mark(folder + u'/' + QLatin1String(TCrashFiles::kScanMarkName));
        ASSERT_TRUE(mark.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(mark.write("1", 1), 1);
    }
};

TEST_F(MainCrashReportTest, ACleanStartReportsAnEmptyListAndAKilledScanIsCountedOnce)
{
    form = std::make_unique<TfMain>(TMainStartOptions{});
    EXPECT_EQ(log.count(QStringLiteral("Crash files defense:Off")), 1);
    const QString text = log.text();
    EXPECT_TRUE(text.mid(text.indexOf(QStringLiteral("Crash files defense:Off")), 200)
                    .contains(QStringLiteral("Empty list")))
        << text.toStdString();
    EXPECT_FALSE(find<QCheckBox>("cbCrashMode")->isChecked());
    EXPECT_TRUE(find<QPlainTextEdit>("mExcludedFiles")->toPlainText().isEmpty());
    EXPECT_EQ(Settings.NumAppliCr.load(), 0);
    form.reset();

    {
        Registry registry(Registry::Access::All);
        ASSERT_TRUE(registry.openKey(ProgramSubKey(QStringLiteral("Controls")), false));
        registry.writeString(QStringLiteral("Trash"), QString());
    }
    leaveScanRunning(QStringLiteral("Mode=1 Folders=/data"));
    form = std::make_unique<TfMain>(TMainStartOptions{});
    EXPECT_EQ(Settings.NumAppliCr.load(), 1);
    EXPECT_EQ(stored("Stats", "NumAppliCr"), 1);
    EXPECT_EQ(log.count(QStringLiteral("Crash files defense:On")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Appli crash detected on last ZTV execution!")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Total num appli crashes=1")), 1);
    EXPECT_EQ(log.count(QStringLiteral("Mode=1 Folders=/data")), 1);
    EXPECT_TRUE(find<QCheckBox>("cbCrashMode")->isChecked());
    EXPECT_EQ(find<QLineEdit>("eTrash")->text(), platform::workingStorageDir());
}

TEST_F(MainCrashReportTest, ACounterThatCannotBeStoredDoesNotStopTheReport)
{
    leaveScanRunning(QStringLiteral("Mode=2"));
    TCrashFiles crashFiles(ProgramRegistryKey());
    const TCrashReport report = CrashReportOf(crashFiles, []() -> int32_t {
        throw RegistryError(QStringLiteral("disk full"));
    });
    EXPECT_FALSE(report.CrashCounted);
    EXPECT_TRUE(report.CrashMode);
    EXPECT_TRUE(report.Detail.startsWith(QStringLiteral("\r\nAppli crash detected on last ZTV execution!\r\n"
                                                         "Total num appli crashes=1\r\nMode=2\r\n\r\n")))
        << report.Detail.toStdString();
    EXPECT_TRUE(report.Detail.endsWith(QStringLiteral("Empty list")));
}

} // namespace

#include "ui/look/Themes.h"
#include "ui/look/TreeEx.h"
#include "ui/look/TreeExView.h"
#include "ui/main/look/MainThemeRefresh.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTabWidget>

namespace {

class MainThemeRefreshTest : public MainControlsSettings {
protected:
    TTheme theme;

    void SetUp() override
    {
        MainControlsSettings::SetUp();
        const QString root = home.path() + QStringLiteral("/Themes");
        writeTheme(root + QStringLiteral("/Plain"),
                   "[Common]\nMenuOwnerDraw=0\nTreeExCaptionFont=(DejaVu Serif, 15, 0x00, 0x000000)\n");
        writeTheme(root + QStringLiteral("/Styled"), "[Common]\nVclStyle=Missing.qss\nMenuOwnerDraw=1\n");
        SetThemesRoot(root);
        SetCurrentTheme(&theme);
    }
    void TearDown() override
    {
        form.reset();
        SetCurrentTheme(nullptr);
        LoadStyle(QString());
        MainControlsSettings::TearDown();
    }
    static void writeTheme(const QString& folder, const char* ini)
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        QFile file(folder + QStringLiteral("/Theme.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ini);
    }
    void choose(const char* name)
    {
        Init(theme, find<QComboBox>("cbThemes"), QLatin1String(name));
        ApplyThemeAndTexts(*form, false);
    }
    // "handler/ownerDraw" of each page control, and the menus' flags.
    QStringList pageFlags() const
    {
        QStringList flags;
        for (const char* name : {"pcMain", "pcConfig", "pcCriteria", "pcFilters", "pcParams", "pcParamsExpert"}) {
            const QTabWidget* pages = find<QTabWidget>(name);
            flags << pages->property("OnDrawTab").toString() + u'/' + pages->property("OwnerDraw").toString();
        }
        return flags;
    }
    int ownerDrawnMenus() const
    {
        int drawn = 0;
        for (const QMenu* menu : form->PopupMenus) {
            bool all = menu->property("OwnerDraw").toBool();
            for (const QAction* item : menu->actions())
                all = all && item->property("OwnerDraw").toBool();
            drawn += all ? 1 : 0;
        }
        return drawn;
    }
};

TEST_F(MainThemeRefreshTest, AStyledThemeTakesTheTabHandlersAndTheMenusFollowTheirFlag)
{
    form = std::make_unique<TfMain>(TMainStartOptions{});
    ASSERT_EQ(form->PopupMenus.size(), 8);
    for (const QMenu* menu : form->PopupMenus)
        ASSERT_NE(menu, nullptr);
    find<QTabWidget>("pcParams")->setProperty("OwnerDraw", true);

    choose("Styled");
    EXPECT_TRUE(theme.HasVclStyle);
    EXPECT_EQ(pageFlags(), QStringList(6, QStringLiteral("/false")));
    EXPECT_EQ(ownerDrawnMenus(), 8);

    find<QTabWidget>("pcMain")->setProperty("OwnerDraw", true);
    choose("Plain");
    EXPECT_FALSE(theme.HasVclStyle);
    EXPECT_EQ(pageFlags(), (QStringList{"pcMainDrawTab/true", "pcConfigDrawTab/false", "pcCriteriaDrawTab/false",
                                        "pcFiltersDrawTab/false", "pcParamsDrawTab/false",
                                        "pcParamsExpertDrawTab/false"}));
    EXPECT_EQ(ownerDrawnMenus(), 0);

    // The mode page's background clears the rollover highlights.
    const char* const rollovers[] = {"lModeFileXRollover", "lModeMediaSimilarContentRollover",
                                     "lModeMediaNotSimilarContentRollover", "lImagesRollover", "lVideosRollover",
                                     "lAudiosRollover", "lSensibilityRollover"};
    for (const char* name : rollovers)
        find<QLabel>(name)->setAutoFillBackground(true);
    form->imFondMouseEnter(nullptr);
    for (const char* name : rollovers)
        EXPECT_FALSE(find<QLabel>(name)->autoFillBackground()) << name;

    // Only a refresh asked with looks and texts runs them.
    QStringList ran;
    MainCreateHooks().ApplyMainLooks = [&ran](TfMain&) { ran << QStringLiteral("looks"); };
    MainCreateHooks().SetMainTexts = [&ran](TfMain&) { ran << QStringLiteral("texts"); };
    ApplyThemeAndTexts(*form, false);
    EXPECT_TRUE(ran.isEmpty());
    ApplyThemeAndTexts(*form, true);
    EXPECT_EQ(ran, (QStringList{"looks", "texts"}));
}

TEST_F(MainThemeRefreshTest, TheFolderTreeTakesTheThemesCaptionFont)
{
    form = std::make_unique<TfMain>(TMainStartOptions{});
    TTreeEx tree;
    TThemeImageList arrows{15, 15}, icons{16, 16}, boxes{15, 15};
    auto* view = new TTreeExView(tree, arrows, icons, boxes, 1.0f, form.get());
    ASSERT_NE(view->CaptionFont().pointSize(), 15);
    choose("Plain");
    EXPECT_EQ(view->CaptionFont().pointSize(), 15);
    EXPECT_EQ(view->CaptionFont().family(), QStringLiteral("DejaVu Serif"));
    delete view;
}

} // namespace

#include "ui/main/look/MainMediaPlayer.h"

#include <QDataStream>

// The sound system's libraries keep their one-time allocations to the end of
// the process; those are theirs, not leaks of the player.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libpulse.so\nleak:libglib-2.0.so\nleak:libgstreamer-1.0.so\nleak:libgobject-2.0.so\n";
}

namespace {

// A tenth of a second of silence, 8 kHz mono 8-bit.
QString writeSilence(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    const quint32 samples = 800;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(8000) << quint16(1) << quint16(8);
    out.writeRawData("data", 4);
    out << samples;
    out.writeRawData(QByteArray(int(samples), char(0x80)).constData(), int(samples));
    return path;
}

TEST(MainMediaPlayer, PlaysByKeyAndTheEndSoundClearsTheKeyWithOrWithoutAudio)
{
    zt::test::TempHome home;
    const QString sound = writeSilence(home.path() + QStringLiteral("/item.wav"));
    ASSERT_FALSE(sound.isEmpty());
    {
        TMainMediaPlayer player;
        ASSERT_EQ(gMediaPlayer, &player);
        EXPECT_EQ(player.Mode(), mpNotReady);

        EXPECT_EQ(PlayMediaFile(sound, QStringLiteral("0A1B")), 0);
        EXPECT_EQ(player.Tag, QStringLiteral("0A1B"));
        EXPECT_EQ(player.FileName, sound);
        EXPECT_EQ(PlayMediaFile(sound, QString()), 0); // the end-of-scan sound
        EXPECT_TRUE(player.Tag.isEmpty());

        StopMediaPlayer();
        EXPECT_FALSE(IsMediaPlaying());
        EXPECT_EQ(player.Mode(), mpNotReady);
    }
    EXPECT_EQ(gMediaPlayer, nullptr);
}

} // namespace

#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesApply.h"
#include "ui/main/look/MainLooks.h"
#include "ui/main/lifecycle/MainProgramPlaces.h"

#include <QDir>
#include <QFile>
#include <QAbstractButton>
#include <QApplication>
#include <QHelpEvent>
#include <QSplitter>
#include <QIcon>
#include <QPixmap>

#include <string_view>
#include <tuple>

namespace {

TEST(MainLooksRules, OnlyTheExactScriptFontNamesLiftTheFilterLabels)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"Segoe Print", 4},     {"Comic Sans MS", 2}, {"Monotype Corsiva", 2},
        {"segoe print", 0},     {"COMIC SANS MS", 0}, {"", 0},
        {"DejaVu Sans", 0},
    };
    for (const auto& [name, lift] : cases)
        EXPECT_EQ(ScriptFontLift(QLatin1String(name)), lift) << name;
}

class MainLooksTest : public MainControlsSettings {
protected:
    TThemeFont savedTabFont = ThemeValues().TabFont;
    TThemeFont savedDefaultFont = ThemeValues().DefaultFont;
    bool savedOwnerDraw = ThemeValues().PcSelectParamsOwnerDraw;

    void TearDown() override
    {
        ThemeValues().TabFont = savedTabFont;
        ThemeValues().DefaultFont = savedDefaultFont;
        ThemeValues().PcSelectParamsOwnerDraw = savedOwnerDraw;
        MainControlsSettings::TearDown();
    }
    QList<qreal> tabSizes() const
    {
        QList<qreal> sizes;
        for (const char* name : {"pcMain", "pcConfig", "pcCriteria", "pcParams", "pcParamsExpert", "pcFilters"})
            sizes << find<QTabWidget>(name)->font().pointSizeF();
        return sizes;
    }
    QList<int> labelTops() const
    {
        QList<int> tops;
        for (const char* name : {"lFilenameWildcards", "lMinMaxFileDate", "lMinMaxFileSize"})
            tops << find<QWidget>(name)->y();
        return tops;
    }
};

TEST_F(MainLooksTest, ASecondCallGivesTheSameLooksAndScriptFontsLiftTheLabelsFromTheirDesignPlace)
{
    form = std::make_unique<TfMain>(TMainStartOptions{});
    const QList<int> design = labelTops();
    ThemeValues().TabFont = TThemeFont{QString(), '+', 2, 0, kKeepFontColour};
    ThemeValues().DefaultFont.Name = QStringLiteral("Segoe Print");
    ThemeValues().PcSelectParamsOwnerDraw = true;

    ApplyMainLooks(*form);
    const QList<qreal> sizes = tabSizes();
    const QList<int> lifted = labelTops();
    ApplyMainLooks(*form);
    EXPECT_EQ(tabSizes(), sizes);
    EXPECT_EQ(labelTops(), lifted);
    for (int i = 0; i < design.size(); ++i)
        EXPECT_EQ(lifted[i], design[i] - 4);
    EXPECT_TRUE(find<QTabWidget>("pcFilters")->property("OwnerDraw").toBool());
    // Placed by the theme, the highlights stay hidden until hovered.
    EXPECT_FALSE(find<QLabel>("lImagesRollover")->autoFillBackground());

    ThemeValues().DefaultFont.Name = QStringLiteral("Comic Sans MS");
    ApplyMainLooks(*form);
    for (int i = 0; i < design.size(); ++i)
        EXPECT_EQ(labelTops()[i], design[i] - 2);

    ThemeValues().PcSelectParamsOwnerDraw = false;
    ApplyMainLooks(*form);
    EXPECT_FALSE(find<QTabWidget>("pcMain")->property("OwnerDraw").toBool());
}

class MainLooksColoursTest : public MainLooksTest {
protected:
    TThemeValues savedTheme = ThemeValues();

    void TearDown() override
    {
        ThemeValues() = savedTheme;
        MainProgramPlaces() = {};
        MainLooksTest::TearDown();
    }
    static QColor back(const QWidget* widget) { return widget->palette().color(QPalette::Window); }
    static QColor text(const QWidget* widget) { return widget->palette().color(QPalette::WindowText); }
    // Fonts and colours of a sample of every group the looks touch.
    QStringList looks() const
    {
        QStringList all;
        for (const char* name : {"lModeFileX", "lImages", "tsCritImage", "tsParamsGeneral", "pFilters", "sbHelp",
                                 "lScanResultLeft", "lParamsLeft", "bStart", "lSensibility", "lSensibilityMax",
                                 "lNumFiles2ScanRef", "lProgressRef", "lHistoValRef", "pParams", "fMain"}) {
            const QWidget* widget = name == std::string_view("fMain") ? form.get() : find<QWidget>(name);
            all << QLatin1String(name) + u'=' + widget->font().toString() + u'/' + text(widget).name() + u'/' +
                       back(widget).name();
        }
        return all;
    }
};

TEST_F(MainLooksColoursTest, FontsAndColoursByGroupAreTheSameAfterASecondCall)
{
    form = std::make_unique<TfMain>(TMainStartOptions{});
    TThemeValues& theme = ThemeValues();
    // Relative sizes would grow at every call without the design fonts.
    for (TThemeFont* font : {&theme.TabConfigFont, &theme.GroupPoolFont, &theme.CriteriaFiltersFont,
                             &theme.DefaultFont, &theme.StartFont, &theme.StatsDescFont})
        *font = TThemeFont{QString(), '+', 3, 0, 0x204060};
    theme.ColorTitle2Font = 0x0000C0;
    theme.ColorPanelRightBack = 0x00F0E0;
    theme.ColorStatsHistoFont = 0x808080;
    theme.ColorMainBack = 0x102030;

    ApplyMainLooks(*form);
    const QStringList first = looks();
    ApplyMainLooks(*form);
    EXPECT_EQ(looks().join(u'\n').toStdString(), first.join(u'\n').toStdString());

    EXPECT_EQ(text(find<QWidget>("lParamsLeft")), ToQColor(theme.ColorTitle2Font));
    EXPECT_EQ(find<QWidget>("lHelpLeft")->font(), find<QWidget>("lScanResultLeft")->font());
    EXPECT_EQ(back(find<QWidget>("pParamsExpert3")), ToQColor(theme.ColorPanelRightBack));
    EXPECT_EQ(back(form.get()), ToQColor(theme.ColorMainBack));
    // The histogram's values are a shade darker than its titles.
    EXPECT_EQ(text(find<QWidget>("lHistoTitleRef")), ToQColor(theme.ColorStatsHistoFont));
    EXPECT_EQ(text(find<QWidget>("lHistoValRef")), ToQColor(AdjustColorHsl(theme.ColorStatsHistoFont, -0.05F, 0, -0.04F)));
    EXPECT_LT(text(find<QWidget>("lHistoValRef")).lightness(), text(find<QWidget>("lHistoTitleRef")).lightness());
}

// The statistics descriptions lie on the sheet's picture: they take the
// theme's colour without painting it over the picture.
TEST_F(MainLooksColoursTest, StatisticsDescriptionsStaySeeThrough)
{
    form = std::make_unique<TfMain>(TMainStartOptions{});
    ThemeValues().ColorStatsBack = 0xFFFFFF;
    ApplyMainLooks(*form);
    for (const char* name : {"lNumFiles2ScanRef", "lDurationFilesRef", "lNumFolders2ScanRef", "lDurationFoldersRef"}) {
        const auto* description = find<QLabel>(name);
        EXPECT_EQ(back(description), ToQColor(0xFFFFFF)) << name;
        EXPECT_FALSE(description->autoFillBackground()) << name;
    }
}

TEST_F(MainLooksColoursTest, AnIconThatCannotBeReadKeepsTheWindowsOneAndTheOtherLooks)
{
    form = std::make_unique<TfMain>(TMainStartOptions{});
    const QString misc1 = home.path() + QStringLiteral("/Misc1");
    ASSERT_TRUE(QDir().mkpath(misc1 + QStringLiteral("/Icons")));
    MainProgramPlaces().Misc1Dir = [misc1] { return misc1; };
    QPixmap mark(16, 16);
    mark.fill(Qt::red);
    form->setWindowIcon(QIcon(mark));
    const qint64 before = form->windowIcon().cacheKey();
    ThemeValues().ColorPanelRightBack = 0x00F0E0;

    const QString iconFile = misc1 + QStringLiteral("/Icons/IconForm.ico");
    for (const QByteArray& content : {QByteArray(), QByteArray("not an icon")}) {
        if (!content.isNull()) {
            QFile file(iconFile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        ApplyMainLooks(*form);
        EXPECT_EQ(form->windowIcon().cacheKey(), before);
        EXPECT_EQ(back(find<QWidget>("pParams")), ToQColor(0x00F0E0));
    }
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    ASSERT_TRUE(icon.save(iconFile, "ICO"));
    ApplyMainLooks(*form);
    EXPECT_NE(form->windowIcon().cacheKey(), before);
}

TEST_F(MainLooksColoursTest, TheStartButtonShowsItsStatesPictureAndTheFilesGridTheThemesHeight)
{
    form = std::make_unique<TfMain>(TMainStartOptions{});
    form->resize(900, 700);
    TThemeImageList& pictures = ThemeValues().ilStart;
    pictures.Clear();
    const QColor states[] = {Qt::gray, Qt::green, Qt::blue, Qt::red}; // disabled, hovered, normal, down
    for (const QColor& colour : states) {
        QImage picture(pictures.Width(), pictures.Height(), QImage::Format_ARGB32);
        picture.fill(colour);
        pictures.Add(picture);
    }
    ThemeValues().SgFilesHeight = 120;
    ApplyMainLooks(*form);
    ApplyMainLooks(*form);
    auto* start = find<QAbstractButton>("bStart");
    start->setText(QString());
    const auto face = [start] {
        const QImage shot = start->grab().toImage();
        return shot.pixelColor(shot.width() / 2, shot.height() / 2);
    };
    for (const auto& [enabled, down, colour] : {std::tuple{true, false, states[2]}, std::tuple{true, true, states[3]},
                                                std::tuple{false, false, states[0]}}) {
        start->setEnabled(enabled);
        start->setDown(down);
        EXPECT_EQ(face(), colour) << enabled << down;
    }

    form->show();
    const auto* splitter = find<QSplitter>("sSelectDirs");
    EXPECT_EQ(splitter->sizes().value(1), 120);
    form->resize(900, 900);
    QApplication::processEvents();
    EXPECT_EQ(splitter->sizes().value(1), 120);
    EXPECT_GT(splitter->sizes().value(0), 120);
}

TEST_F(MainLooksColoursTest, WithoutShowHintNoControlOfTheFormShowsItsHint)
{
    form = std::make_unique<TfMain>(TMainStartOptions{});
    auto* showHint = find<QCheckBox>("cbShowHint");
    QWidget* control = find<QWidget>("cbScanArchives");
    QHelpEvent tip(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
    for (const bool on : {false, true, false}) {
        showHint->setChecked(on);
        ApplyMainLooks(*form);
        const QList<QObject*> gates = form->findChildren<QObject*>(QStringLiteral("HintGate"));
        ASSERT_EQ(gates.size(), 1);
        EXPECT_EQ(gates[0]->eventFilter(control, &tip), !on) << on;
    }
}

} // namespace
