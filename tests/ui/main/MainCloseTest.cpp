#include "foundation/widgets/LabeledEdit.h"
#include "platform/Locations.h"
#include "platform/Registry.h"
#include "settings/Lang.h"
#include "settings/ProgramKey.h"
#include "settings/SettingsMainControls.h"
#include "ui/look/MsgDlg.h"
#include "ui/main/lifecycle/MainClose.h"
#include "ui/main/profiles/MainControlsSettings.h"
#include "support/MainOutsideStandIn.h"
#include "ui/main/MainWindowFixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

#include <limits>
#include <optional>

namespace {

// The English texts for the messages, while the test runs.
struct TEnglish {
    explicit TEnglish(const QString& folder)
    {
        auto lang = std::make_shared<TLang>(folder, QStringLiteral("<Zentrovo>"));
        lang->SetSource(3);
        SetLang(std::move(lang));
    }
    ~TEnglish() { SetLang(nullptr); }
};

// A window whose open scans are what the test says.
class TCountedMain : public TfMain {
public:
    using TfMain::TfMain;
    TCloseCounts Counts;

protected:
    TCloseCounts CloseCounts() const override { return Counts; }
};

class MainCloseTest : public MainWindowTest {
protected:
    QStringList shown;
    // What the engine was told of the close while each question waited.
    QList<bool> acceptedWhileAsked;
    int32_t answer = mrNo;
    TCountedMain* window = nullptr;
    TMainOutsideStandIn* outside = nullptr;
    std::optional<TEnglish> english;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        english.emplace(home.path());
        gLogs.load()->SetLogLevel(3);
        MainCreateHooks().RegistryLoadStep2 = [](TfMain& f) { RegistryLoadStep2(f); };
        SetMsgDlgExecHook([this](TfMsgDlg& dialog) {
            shown << dialog.Message()->text();
            if (form)
                acceptedWhileAsked << form->IsCloseAccepted();
            return answer;
        });
    }
    void TearDown() override
    {
        SetMsgDlgExecHook(nullptr);
        MainWindowTest::TearDown();
        english.reset();
    }
    void make(const QString& profile = QString())
    {
        TMainStartOptions options;
        options.Profile = profile;
        auto made = std::make_unique<TCountedMain>(options);
        window = made.get();
        form = std::move(made);
        auto recorded = std::make_unique<TMainOutsideStandIn>();
        outside = recorded.get();
        form->SetOutside(std::move(recorded));
        shown.clear();
        acceptedWhileAsked.clear();
    }
    static int32_t stored(const char* subKey, const char* name)
    {
        Registry registry(Registry::Access::Read);
        EXPECT_TRUE(registry.openKey(ProgramSubKey(QLatin1String(subKey)), false));
        return registry.readInt32(QLatin1String(name));
    }
};

TEST(CloseVerdictTest, TasksComeFirstAndOnlyAnAttendedRunIsAsked)
{
    zt::test::TempHome home;
    const TEnglish english(home.path());
    using V = TCloseVerdict;
    struct Case {
        TCloseCounts counts;
        bool unattended;
        bool confirm;
        V verdict;
    };
    const Case cases[] = {
        {{1, 1, 1}, false, true, V::RefuseTask},
        {{0, 1, 1}, false, true, V::RefuseSearch},
        {{0, 0, 2}, false, false, V::Close},
        {{0, 0, 2}, false, true, V::Ask},
        {{0, 0, 0}, false, true, V::Close},
        {{0, 1, 1}, true, true, V::Close},
        {{1, 1, 1}, true, true, V::WaitForTasks},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CloseVerdict(c.counts, c.unattended, c.confirm), c.verdict)
            << c.counts.BusyGrids << c.counts.BusyScans << c.counts.OpenScans << c.unattended << c.confirm;

    EXPECT_EQ(CloseMessage(V::RefuseTask), QStringLiteral("A task is already in progress.\r\n\r\nPlease wait for it "
                                                          "to complete before continuing."));
    EXPECT_EQ(CloseMessage(V::RefuseSearch),
              QStringLiteral("One or more searches are still in progress.\r\n\r\nPlease stop them before exiting."));
    EXPECT_EQ(CloseMessage(V::Ask), QStringLiteral("One or more \"Results\" tabs are still open.\r\n\r\nDo you "
                                                   "really want to quit Zentrovo?"));
    EXPECT_TRUE(CloseMessage(V::Close).isEmpty());
}

TEST_F(MainCloseTest, RefusalsAndTheQuestionKeepTheWindowAndItsDiscovery)
{
    struct Case {
        const char* what;
        TCloseCounts counts;
        bool confirm;
        int32_t answer;
        const char* profile;
        bool closes;
        const char* message; // the start of what is shown, or nothing shown
        bool bySignal = false; // the session or a terminal asked the program to end
    };
    const Case cases[] = {
        {"busy grid", {1, 1, 1}, true, mrYes, "", false, "A task is already"},
        {"running scan", {0, 1, 1}, true, mrYes, "", false, "One or more searches"},
        {"open tabs, not asked", {0, 0, 1}, false, mrNo, "", true, nullptr},
        {"open tabs, answer No", {0, 0, 1}, true, mrNo, "", false, "One or more \"Results\""},
        {"open tabs, answer Yes", {0, 0, 1}, true, mrYes, "", true, "One or more \"Results\""},
        {"profile, running scan", {0, 1, 1}, true, mrNo, "Nightly", true, nullptr},
        {"profile, busy grid", {1, 1, 1}, true, mrYes, "Nightly", false, nullptr},
        {"signal, open tabs", {0, 0, 1}, true, mrNo, "", true, nullptr, true},
        {"signal, running scan", {0, 1, 1}, true, mrNo, "", true, nullptr, true},
        {"signal, busy grid", {1, 1, 1}, true, mrYes, "", false, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        make(QString::fromLatin1(c.profile));
        answer = c.answer;
        window->Counts = c.counts;
        find<QCheckBox>("cbConfimationQuit")->setChecked(c.confirm);

        EXPECT_EQ(c.bySignal ? form->CloseForTermination() : form->close(), c.closes);
        EXPECT_EQ(form->bCanClose, c.closes);
        EXPECT_EQ(form->IsCloseAccepted(), c.closes);
        EXPECT_EQ(outside->Calls.contains(QStringLiteral("AbortDiscovery")), c.closes);
        if (c.message) {
            ASSERT_EQ(shown.size(), 1);
            // An identification that ends while the question waits still
            // reports its end: the answer may yet refuse the close.
            EXPECT_EQ(acceptedWhileAsked, QList<bool>{false});
            EXPECT_TRUE(shown[0].startsWith(QString::fromLatin1(c.message))) << shown[0].toStdString();
        } else {
            EXPECT_TRUE(shown.isEmpty());
        }
        form.reset();
    }
    EXPECT_GE(log.count(QStringLiteral("ZTV closing")), 10);
}

TEST_F(MainCloseTest, AnUnattendedCloseComesBackOnceTheTasksHaveEnded)
{
    make(QStringLiteral("Nightly"));
    window->Counts = {1, 0, 1};
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(shown.isEmpty());
    window->Counts = {0, 0, 1};
    QDeadlineTimer deadline(30000);
    while (!form->bCanClose && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(form->bCanClose);
    EXPECT_TRUE(outside->Calls.contains(QStringLiteral("AbortDiscovery")));
}

TEST_F(MainCloseTest, AnAcceptedCloseSavesTheControlsKeepingABadEditsStoredValue)
{
    make();
    find<QCheckBox>("cbScanArchives")->setChecked(true);
    find<QComboBox>("cbConfirmRemoveDupl")->setCurrentIndex(1);
    find<TLabeledEdit>("leAutoPurgeCacheFileDays")->setText(QStringLiteral("12"));
    ASSERT_TRUE(form->close());
    EXPECT_EQ(stored("Controls", "ScanArchives"), 1);
    EXPECT_EQ(stored("ParamsExpert", "ConfirmRemoveDupl"), 1);
    EXPECT_EQ(stored("ParamsExpert", "AutoPurgeCacheFileDays"), 12);

    // Every value of both keys is there with its type: the loader reads them.
    EXPECT_NO_THROW(ReadMainControls(find<QComboBox>("cbMaxThreads")->count()));

    form.reset();
    make();
    find<TLabeledEdit>("leAutoPurgeCacheFileDays")->setText(QStringLiteral("twelve"));
    find<TLabeledEdit>("leAutoPurgeCacheFileSize")->setText(QString());
    ASSERT_TRUE(form->close());
    EXPECT_EQ(stored("ParamsExpert", "AutoPurgeCacheFileDays"), 12);
    EXPECT_EQ(stored("ParamsExpert", "AutoPurgeCacheFileSize"), 100);
    EXPECT_GE(log.count(QStringLiteral("Not a number")), 2);
    EXPECT_EQ(log.count(QStringLiteral("Cache not purged")), 0);
}

// A file of `size` bytes last written `daysAgo` days (and an hour) ago.
void putFile(const QString& path, qint64 size, int daysAgo)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
    const QDateTime when = QDateTime::currentDateTimeUtc().addDays(-daysAgo).addSecs(-3600);
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

TEST(CachePurgeTest, LargerThanTheSizeOrOlderThanTheDaysGoesButNeverFromVideoThumbnails)
{
    QTemporaryDir root;
    const QString cache = root.path();
    struct Entry {
        const char* path;
        qint64 size;
        int daysAgo;
        bool kept;
    };
    const Entry entries[] = {
        {"THUMB/Image/a/over", 102401, 0, false}, {"THUMB/Image/edge", 102400, 0, true},
        {"THUMB/Audio/old", 10, 3, false},        {"ZIP/young", 10, 1, true},
        {"WPD/over", 200000, 0, false},           {"Player/old", 10, 2, false},
        {"THUMB/Video/over", 200000, 9, true},    {"Other/over", 200000, 9, true},
    };
    for (const Entry& e : entries)
        putFile(cache + u'/' + QLatin1String(e.path), e.size, e.daysAgo);

    const platform::FileTime now = platform::fileTimeFromUnix(QDateTime::currentSecsSinceEpoch(), 0);
    PurgeCacheFolders(cache, CachePurgeSizeLimit(100, 1), CachePurgeTimeLimit(2, now));
    for (const Entry& e : entries)
        EXPECT_EQ(QFile::exists(cache + u'/' + QLatin1String(e.path)), e.kept) << e.path;
}

TEST(CachePurgeTest, LimitsCountDaysAndSaturate)
{
    EXPECT_EQ(CachePurgeSizeLimit(100, 1), 102400);
    EXPECT_EQ(CachePurgeSizeLimit(3, 3), 3LL << 30);
    EXPECT_EQ(CachePurgeSizeLimit(10000000000LL, 3), std::numeric_limits<int64_t>::max());
    const platform::FileTime now = platform::fileTimeFromUnix(1'700'000'000, 0);
    EXPECT_EQ(CachePurgeTimeLimit(0, now), 0u);
    EXPECT_EQ(CachePurgeTimeLimit(30, now), platform::fileTimeFromUnix(1'700'000'000 - 30 * 86400, 0));
    EXPECT_EQ(CachePurgeTimeLimit(2000000000, now), 0u);
}

} // namespace
