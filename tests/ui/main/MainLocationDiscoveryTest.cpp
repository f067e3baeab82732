// The Network root over the process's real discovery object (its methods
// scripted): the first expansion starts a discovery and shows the busy
// mark, the posted notice takes it off and fills the servers; the main
// window's side asks the same object.

#include "locations/NetworkServers.h"
#include "platform/Locations.h"
#include "platform/RegistryStore.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "support/FakeDiscoveryMethods.h"
#include "support/LogCapture.h"
#include "support/PumpUntil.h"
#include "support/TempHome.h"
#include "sysinfo/SysinfoDiskList.h"
#include "ui/look/TreeEx.h"
#include "ui/main/NetworkNodeTestSupport.h"
#include "ui/main/folders/MainLocationView.h"
#include "ui/main/scans/MainMessages.h"
#include "ui/main/scans/MainMessagesOutside.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <thread>

namespace {

using zt::test::FakeDiscoveryMethods;
using zt::test::pumpUntil;

class LocationDiscoveryTest : public ::testing::Test {
protected:
    zt::test::TempHome home;
    std::unique_ptr<platform::RegistryStore> store =
        std::make_unique<platform::RegistryStore>(platform::configDir() + QStringLiteral("/registry.json"));
    zt::test::LogCapture log{3};
    std::shared_ptr<FakeDiscoveryMethods> methods = std::make_shared<FakeDiscoveryMethods>();
    TTreeEx tree;
    std::unique_ptr<TDiskView> view;
    int notices = 0;
    // The main window's answer to the notice.
    platform::MessageTarget window{[this](uint32_t message, uintptr_t, intptr_t, auto) {
        if (message == WM_NetworkDiscoveryEnded) {
            ++notices;
            view->RefreshNetworkNode();
        }
    }};

    void SetUp() override
    {
        platform::RegistryStore::setGlobalForTests(store.get());
        SetDefaultSettings(true);
        Settings.EnumIpScanEnabled.store(0);
        DiskListCreate(DiskList);
        TNetServSettings settings = NetServSettings();
        SetNetworkServers(TNetworkServers::Create(settings, methods));
        TLocationSources sources = DefaultLocationSources();
        sources.Discovery = MakeProcessDiscovery([this] { return window.handle(); }, WM_NetworkDiscoveryEnded);
        view = std::make_unique<TDiskView>(tree, [](const std::vector<TFileRow>&) {}, 0, true, std::move(sources));
    }
    void TearDown() override
    {
        methods->open();
        if (const auto servers = NetworkServers())
            servers->AbortDiscovery();
        EXPECT_TRUE(methods->waitIdle(5000));
        SetNetworkServers(nullptr);
        tree.Clear();
        view.reset();
        DiskListFree(DiskList);
        platform::RegistryStore::setGlobalForTests(nullptr);
    }
    void expandNetwork() { zt::test::expandNetwork(*view); }
    QStringList servers() const { return zt::test::networkServers(*view); }
};

TEST_F(LocationDiscoveryTest, TheFirstExpansionStartsADiscoveryWhoseNoticeFillsNetwork)
{
    methods->browsed = {"//NAS", "//printer"};
    methods->close();
    expandNetwork();
    EXPECT_EQ(view->NetworkRoot()->CaptionSuffix, QStringLiteral(" (\u23F3)"));
    EXPECT_TRUE(view->IsDiscoveryRunning());
    EXPECT_TRUE(servers().isEmpty());
    methods->open();
    ASSERT_TRUE(pumpUntil([this] { return notices == 1; }));
    EXPECT_TRUE(view->NetworkRoot()->CaptionSuffix.isEmpty());
    EXPECT_EQ(servers(), QStringList({"NAS", "printer"}));
    EXPECT_FALSE(view->IsDiscoveryRunning());

    // The next one runs beside the result: the refresh command waits for it.
    methods->close();
    view->NetworkDiscovery(false);
    EXPECT_TRUE(view->IsDiscoveryRunning());
    EXPECT_TRUE(view->NetworkRoot()->CaptionSuffix.isEmpty()) << "not asked by the user";
    methods->open();
    ASSERT_TRUE(pumpUntil([this] { return notices == 2; }));
}

// The main window's side: the age, the running flag, a start not asked by
// the user, and the abort that lets none start again.
TEST_F(LocationDiscoveryTest, TheWindowsSideAsksTheSameObject)
{
    TMainOutsideProgram outside(nullptr, [this] { return view.get(); });
    methods->browsed = {"//NAS"};
    EXPECT_FALSE(outside.MsSinceDiscoveryEnded().has_value());
    methods->close();
    outside.StartDiscovery();
    EXPECT_TRUE(outside.IsDiscoveryRunning());
    EXPECT_EQ(log.count(QStringLiteral("Discovery Not Asked By User")), 1);
    methods->open();
    ASSERT_TRUE(pumpUntil([this] { return notices == 1; }));
    EXPECT_EQ(servers(), QStringList{"NAS"});
    ASSERT_TRUE(outside.MsSinceDiscoveryEnded().has_value());
    EXPECT_LT(*outside.MsSinceDiscoveryEnded(), 5000);
    outside.AbortDiscovery();
    outside.StartDiscovery();
    EXPECT_FALSE(outside.IsDiscoveryRunning());
    EXPECT_EQ(log.count(QStringLiteral("Discovery Not Asked By User")), 1);
}

} // namespace
