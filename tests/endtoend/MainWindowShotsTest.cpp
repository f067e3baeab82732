// Pictures of the real main window on an X server: before a scan of the
// generated tree, after it with the results grid showing the groups, and
// the metadata list beside the grid with a photo selected.
// They go under the build tree for a person to look at; the test only
// makes sure each one is the window's size and not one flat colour.

#include "ProgramRun.h"
#include "app/InitExeScanServices.h"
#include "db/DBLiteDesc.h"
#include "db/DBLiteDescTestSupport.h"
#include "foundation/Stringsbank.h"
#include "model/ScanGroupCriteria.h"
#include "platform/Locations.h"
#include "platform/RegistryStore.h"
#include "settings/Lang.h"
#include "settings/Profiles.h"
#include "settings/SettingsStore.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"
#include "ui/look/MsgDlg.h"
#include "ui/main/Main.h"
#include "ui/main/MainCreateHooks.h"
#include "ui/main/MainDefaultConfiguration.h"
#include "ui/main/MainLocationWindow.h"
#include "ui/main/MainTexts.h"
#include "ui/results/ScanGrid.h"
#include "ui/scantab/ScanViewExifGrid.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <memory>
#include <utility>

namespace endtoend {
namespace {

// Runs the event loop until `done`, within a bound that only keeps a fault
// from hanging the suite.
bool runUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(120000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Lets the window lay itself out and paint.
void settle()
{
    QDeadlineTimer pause(500);
    while (!pause.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void expectAPicture(const QImage& image, const QSize& window, const char* what)
{
    EXPECT_EQ(image.size(), window) << what;
    const QRgb first = image.pixel(0, 0);
    bool varied = false;
    for (int y = 0; y < image.height() && !varied; y += 3)
        for (int x = 0; x < image.width() && !varied; x += 3)
            varied = image.pixel(x, y) != first;
    EXPECT_TRUE(varied) << what << " is one flat colour";
}

// The real main window over a cache of its own, English texts, dialogs
// answered at once (and recorded), and the identical-files mode on `tree`.
class MainWindowShots : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "the pictures are taken on an X server: run under xvfb-run with QT_QPA_PLATFORM=xcb";
        platform::RegistryStore::setGlobalForTests(&store);
        SetDefaultSettings(true);
        // What the program's start gives every scan.
        InstallScanServices();
        gStringsBank = new TStringsBank(true);
        auto lang = std::make_shared<TLang>(home.path(), QStringLiteral("<Zentrovo>"));
        lang->SetSource(3);
        SetLang(lang);
        tables.StartOpenDb(0, false);
        ASSERT_EQ(zt::test::waitForOpening(tables), DBLiteTableSet::kOpenReady);
        gDBLiteTableSet.store(&tables);
        SetMsgDlgExecHook([this](TfMsgDlg& dialog) {
            shown << dialog.Message()->text();
            return int32_t(mrOk);
        });
        MainCreateHooks() = {};
        MainCreateHooks().LocationView = [](TfMain& form) { return MakeMainLocationView(form); };
        MainCreateHooks().DefaultConfiguration = [](TfMain& form) { DefaultConfiguration(form); };
        MainCreateHooks().SetMainTexts = [](TfMain& form) { SetMainTexts(form); };
        ASSERT_TRUE(QDir().mkpath(shots));
    }

    void TearDown() override
    {
        form.reset();
        MainCreateHooks() = {};
        SetMsgDlgExecHook(nullptr);
        gDBLiteTableSet.store(nullptr);
        SetLang(nullptr);
        delete std::exchange(gStringsBank, nullptr);
        platform::RegistryStore::setGlobalForTests(nullptr);
    }

    // The window, shown at `size`, set to search `tree` alone.
    void OpenWindow(const QString& tree, const QSize& size)
    {
        form = std::make_unique<TfMain>(TMainStartOptions{});
        form->ApplyParamsDefaults();
        form->SetScanMode(smIdentical);
        ASSERT_NE(form->ProfileFolders, nullptr);
        form->ProfileFolders->UncheckAll();
        ASSERT_EQ(form->ProfileFolders->CheckPaths({{tree, true}}), 1);
        form->resize(size);
        form->show();
        settle();
    }

    // Presses Start and waits for the scan's end, no dialog shown.
    void Scan()
    {
        form->findChild<QAbstractButton*>(QStringLiteral("bStart"))->click();
        ++scans;
        ASSERT_TRUE(runUntil([&] { return log.count(QStringLiteral("SCAN   COMPLETED")) == scans || !shown.isEmpty(); }))
            << shown.join(u'|').toStdString();
        ASSERT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
        settle();
    }

    QImage Picture(const QString& name)
    {
        const QImage picture = form->grab().toImage();
        EXPECT_TRUE(picture.save(shots + u'/' + name));
        expectAPicture(picture, form->size() * form->devicePixelRatio(), qPrintable(name));
        return picture;
    }

    zt::test::TempHome home;
    platform::RegistryStore store{platform::configDir() + QStringLiteral("/registry.json")};
    zt::test::LogCapture log{3};
    zt::test::CacheFolders folders;
    DBLiteTableSet tables{folders.db(), 7};
    QStringList shown;
    qsizetype scans = 0;
    const QString shots = QStringLiteral(ZENTROVO_SHOTS_DIR);
    std::unique_ptr<TfMain> form;
};

TEST_F(MainWindowShots, BeforeAndAfterAScanOfTheGeneratedTree)
{
    const QString tree = home.path() + QStringLiteral("/tree");
    const Outcome made = RunScript(QStringLiteral("make-unattended-tree.py"), {QStringLiteral("--seed=71"), tree});
    ASSERT_EQ(made.ExitCode, 0) << made.StandardError.toStdString();
    OpenWindow(tree, QSize(1280, 720));
    const QImage before = Picture(QStringLiteral("main-window-before-scan.png"));
    Scan();
    const QImage after = Picture(QStringLiteral("main-window-after-scan.png"));
    EXPECT_NE(before, after);
    // The grid is drawn in the results area, which takes the logo panel's
    // place once a scan is open.
    const QWidget* pages = form->findChild<QWidget*>(QStringLiteral("pScanResultRight"));
    ASSERT_NE(pages, nullptr);
    EXPECT_TRUE(pages->isVisible());
    EXPECT_GT(pages->width(), form->width() / 2);
    EXPECT_FALSE(form->findChild<QWidget*>(QStringLiteral("pScanEmptyLeft"))->isVisible());
}

// With "Show metadata" on, a camera photo selected in the grid fills the
// metadata list beside it, at both screen sizes users have most.
TEST_F(MainWindowShots, TheMetadataListBesideTheGridWithAPhotoSelected)
{
    const QString tree = home.path() + QStringLiteral("/photos");
    const QString photo = QDir::cleanPath(QStringLiteral(ZENTROVO_SCRIPTS_DIR "/../tests/data/media/camera-II.jpg"));
    for (const QString folder : {QStringLiteral("/holiday"), QStringLiteral("/backup")}) {
        ASSERT_TRUE(QDir().mkpath(tree + folder));
        ASSERT_TRUE(QFile::copy(photo, tree + folder + QStringLiteral("/camera.jpg")));
    }
    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        OpenWindow(tree, size);
        auto* showMetadata = form->findChild<QAbstractButton*>(QStringLiteral("cbShowExif"));
        ASSERT_NE(showMetadata, nullptr);
        EXPECT_TRUE(showMetadata->isChecked());
        Scan();
        auto* grid = form->findChild<TScanDrawGrid*>();
        ASSERT_NE(grid, nullptr);
        ASSERT_FALSE(grid->Model().Groups().empty());
        TScanItem* first = grid->Model().Groups().front()->Items().front();
        grid->Model().SelectOnly(first, false);
        grid->SelectionChanged(false);
        auto* list = form->findChild<TExifStringGrid*>();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(runUntil([&] { return list->isVisible() && list->RowCount() > 3; }));
        settle();
        Picture(QStringLiteral("metadata-list-%1x%2.png").arg(size.width()).arg(size.height()));
        // Beside the grid, not over it, and inside the window.
        const QRect listArea(list->mapTo(form.get(), QPoint(0, 0)), list->size());
        const QRect gridArea(grid->mapTo(form.get(), QPoint(0, 0)), grid->size());
        EXPECT_FALSE(listArea.intersects(gridArea));
        EXPECT_TRUE(form->rect().contains(listArea));
        form.reset();
    }
}

} // namespace
} // namespace endtoend
