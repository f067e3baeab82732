// Pictures of the real main window on an X server: before a scan of the
// generated tree, and after it with the results grid showing the groups.
// They go under the build tree for a person to look at; the test only
// makes sure each one is the window's size and not one flat colour.

#include "ProgramRun.h"
#include "db/DBLiteDesc.h"
#include "db/DBLiteDescTestSupport.h"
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

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <memory>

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

TEST(MainWindowShots, BeforeAndAfterAScanOfTheGeneratedTree)
{
    if (QGuiApplication::platformName() != QStringLiteral("xcb"))
        GTEST_SKIP() << "the pictures are taken on an X server: run under xvfb-run with QT_QPA_PLATFORM=xcb";
    zt::test::TempHome home;
    const QString tree = home.path() + QStringLiteral("/tree");
    const Outcome made = RunScript(QStringLiteral("make-unattended-tree.py"), {QStringLiteral("--seed=71"), tree});
    ASSERT_EQ(made.ExitCode, 0) << made.StandardError.toStdString();

    platform::RegistryStore store(platform::configDir() + QStringLiteral("/registry.json"));
    platform::RegistryStore::setGlobalForTests(&store);
    zt::test::LogCapture log(3);
    SetDefaultSettings(true);
    auto lang = std::make_shared<TLang>(home.path(), QStringLiteral("<Zentrovo>"));
    lang->SetSource(3);
    SetLang(lang);
    zt::test::CacheFolders folders;
    DBLiteTableSet tables(folders.db(), 7);
    tables.StartOpenDb(0, false);
    ASSERT_EQ(zt::test::waitForOpening(tables), DBLiteTableSet::kOpenReady);
    gDBLiteTableSet.store(&tables);
    QStringList shown;
    SetMsgDlgExecHook([&shown](TfMsgDlg& dialog) {
        shown << dialog.Message()->text();
        return int32_t(mrOk);
    });
    MainCreateHooks() = {};
    MainCreateHooks().LocationView = [](TfMain& form) { return MakeMainLocationView(form); };
    MainCreateHooks().DefaultConfiguration = [](TfMain& form) { DefaultConfiguration(form); };
    MainCreateHooks().SetMainTexts = [](TfMain& form) { SetMainTexts(form); };

    auto form = std::make_unique<TfMain>(TMainStartOptions{});
    form->ApplyParamsDefaults();
    form->SetScanMode(smIdentical);
    ASSERT_NE(form->ProfileFolders, nullptr);
    form->ProfileFolders->UncheckAll();
    ASSERT_EQ(form->ProfileFolders->CheckPaths({{tree, true}}), 1);
    form->resize(1280, 720);
    form->show();
    settle();

    const QString shots = QStringLiteral(ZENTROVO_SHOTS_DIR);
    ASSERT_TRUE(QDir().mkpath(shots));
    const QImage before = form->grab().toImage();
    EXPECT_TRUE(before.save(shots + QStringLiteral("/main-window-before-scan.png")));
    expectAPicture(before, form->size() * form->devicePixelRatio(), "before the scan");

    form->findChild<QAbstractButton*>(QStringLiteral("bStart"))->click();
    ASSERT_TRUE(runUntil([&] { return log.count(QStringLiteral("SCAN   COMPLETED")) == 1 || !shown.isEmpty(); }))
        << shown.join(u'|').toStdString();
    ASSERT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
    settle();
    const QImage after = form->grab().toImage();
    EXPECT_TRUE(after.save(shots + QStringLiteral("/main-window-after-scan.png")));
    expectAPicture(after, form->size() * form->devicePixelRatio(), "after the scan");
    EXPECT_NE(before, after);
    // The grid is drawn in the results area, which takes the logo panel's
    // place once a scan is open.
    const QWidget* pages = form->findChild<QWidget*>(QStringLiteral("pScanResultRight"));
    ASSERT_NE(pages, nullptr);
    EXPECT_TRUE(pages->isVisible());
    EXPECT_GT(pages->width(), form->width() / 2);
    EXPECT_FALSE(form->findChild<QWidget*>(QStringLiteral("pScanEmptyLeft"))->isVisible());

    form.reset();
    MainCreateHooks() = {};
    SetMsgDlgExecHook(nullptr);
    gDBLiteTableSet.store(nullptr);
    SetLang(nullptr);
    platform::RegistryStore::setGlobalForTests(nullptr);
}

} // namespace
} // namespace endtoend
