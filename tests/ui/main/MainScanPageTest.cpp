/*
 * Builds a scan's result page inside a real main window and checks what it produced. The test
 * points the global registry at a store in a temporary home and resets the defaults and creation
 * hooks. It then wraps the form's own reference, result and tab panels in page host objects and
 * builds a TScan with engine doubles and a silent look before running CreateTab on it. It checks
 * the page flag, the named widgets made under the result and tab panels, where the statistics tabs
 * sit, and the side panel width after a reduce and an enlarge. The inner braces end the form's
 * life while the registry global and the hooks still point at live objects.
 */
#include "engine/Scan.h"
#include "engine/ScanEngineDoubles.h"
#include "platform/Locations.h"
#include "platform/RegistryStore.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "support/LogCapture.h"
#include "support/ScanGridStandIn.h"
#include "support/TempHome.h"
#include "ui/main/Main.h"
#include "ui/scantab/ScanViewCreateTab.h"
#include "ui/scantab/ScanViewGrid.h"
#include "ui/scantab/ScanViewHosts.h"
#include "ui/scantab/ScanViewRefs.h"

#include <gtest/gtest.h>

#include <QTabWidget>

#include <memory>

namespace {

// Answers every message dialog with 0 at once, reports a DPI scale of 1 and shows no hint window,
// so the page is built with no user input and no screen-dependent scaling.
class SilentLook : public TScanLook {
public:
    int32_t ShowMsgDlg(const QString&, int32_t) override { return 0; }
    float GetDpiScale() const override { return 1.0f; }
    void ShowHintWindow(const QString&, const QRect&, int32_t, int32_t, int32_t, bool) override {}
    void CancelHintWindow() override {}
};

// A scan's page is built from the reference controls of the form itself.
TEST(MainScanPageTest, PageIsBuiltFromTheFormsReferenceControls)
{
    zt::test::TempHome home;
    platform::RegistryStore store(platform::configDir() + QStringLiteral("/registry.json"));
    // Every registry read and write in the test goes to this store. The store must be unset before
    // it goes out of scope, which the last line does.
    platform::RegistryStore::setGlobalForTests(&store);
    SetDefaultSettings(true);
    // Empty hooks make the form build with its own defaults. They are cleared again at the end so
    // that no later test inherits them.
    MainCreateHooks() = {};
    {
        TfMain form({});
        QWidget* results = form.findChild<QWidget*>(QStringLiteral("pScanResultRight"));
        QWidget* tabs = form.findChild<QWidget*>(QStringLiteral("pScanResultTabs"));
        ASSERT_NE(results, nullptr);
        ASSERT_NE(tabs, nullptr);
        // Taking the refs from the form's own pScanResultRef panel makes the page copy the
        // controls the window itself carries.
        TScanPageRefsUnder refs(form.findChild<QWidget*>(QStringLiteral("pScanResultRef")));
        TScanPageHostWidget host(results);
        TScanTabStripWidget strip(tabs, 24);
        SilentLook look;
        enginedoubles::EngineMakers makers;
        TScanServices services{&form, &look, &makers, {}};
        ScanParams params;
        // The search id names the tab: id 3 gives the 'ScanTab3' looked for below.
        params.SearchId = 3;
        TScanCriteria criteria;
        criteria.Update();
        TScan scan(&strip, &host, params, criteria, {}, false, services);
        TScanGridStandInMaker grids;
        TScanTabContext context;
        context.Refs = &refs;
        context.GridMaker = &grids;
        // CreateTab must not throw and must set bPageBuilt. It also puts 'pLeft' under the results
        // panel and the numbered tab under the tab strip.
        ASSERT_NO_THROW(CreateTab(scan, context));
        EXPECT_TRUE(scan.bPageBuilt);
        EXPECT_NE(results->findChild<QWidget*>(QStringLiteral("pLeft")), nullptr);
        EXPECT_NE(tabs->findChild<QWidget*>(QStringLiteral("ScanTab3")), nullptr);
        // The sheets' small picture tabs lie under them.
        auto* stats = results->findChild<QTabWidget*>(QStringLiteral("pcStats"));
        ASSERT_NE(stats, nullptr);
        EXPECT_EQ(stats->tabPosition(), QTabWidget::South);
        // Reduced and enlarged again, the side panel takes the reference's
        // design width.
        scan.ReducePanel();
        scan.EnlargePanel();
        // 202 is the reference panel's width. A reduce followed by an enlarge must bring that
        // width back rather than keep the reduced one.
        EXPECT_EQ(scan.Page->SidePanelWidth(), 202);
    }
    MainCreateHooks() = {};
    platform::RegistryStore::setGlobalForTests(nullptr);
}

} // namespace
