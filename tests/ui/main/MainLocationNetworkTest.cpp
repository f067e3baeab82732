#include "platform/Locations.h"
#include "platform/RegistryStore.h"
#include "settings/HostNameList.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "support/FileTree.h"
#include "support/LogCapture.h"
#include "support/SystemRoot.h"
#include "support/TempHome.h"
#include "sysinfo/QStringPrinter.h"
#include "sysinfo/SysinfoDiskList.h"
#include "ui/look/TreeEx.h"
#include "ui/main/MainEnglishTexts.h"
#include "ui/main/NetworkNodeTestSupport.h"
#include "ui/main/folders/MainLocationView.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <set>

namespace {

// A discovery whose state the test sets.
struct FakeDiscovery : TServerDiscovery {
    int32_t status = 0;
    bool starts = false;
    int scans = 0;
    QStringList servers;
    int32_t GetStatus() const override { return status; }
    bool Scan(bool, bool) override
    {
        ++scans;
        if (starts)
            status = 1;
        return starts;
    }
    QStringList GetServers() const override { return servers; }
};

struct FakeShares : TShareSource {
    std::vector<TShareEntry> shares;
    std::set<QString> silent; // shares whose facts cannot be read
    int32_t error = 0;
    int32_t ListShares(const QString&, std::vector<TShareEntry>& listed) override
    {
        listed = shares;
        return error;
    }
    bool ShareAnswers(const QString&, const QString& share) override { return !silent.count(share); }
};

struct FakeDevices : TPortableDeviceSource {
    std::vector<TPortableDeviceEntry> Devices() override { return {{"Phone", "usb:001"}}; }
};

// The view over a bare tree, with fake sources, its settings in a temporary
// home and a disk list of its own.
class LocationNetworkTest : public ::testing::Test {
protected:
    zt::test::TempHome home;
    std::unique_ptr<platform::RegistryStore> store =
        std::make_unique<platform::RegistryStore>(platform::configDir() + QStringLiteral("/registry.json"));
    zt::test::LogCapture log{3};
    FakeDiscovery* discovery = nullptr;
    FakeShares* shares = nullptr;
    bool showHidden = false;
    TTreeEx tree;
    std::unique_ptr<TDiskView> view;

    void SetUp() override
    {
        platform::RegistryStore::setGlobalForTests(store.get());
        SetDefaultSettings(true);
        DiskListCreate(DiskList);
        TLocationSources sources = DefaultLocationSources();
        auto ownDiscovery = std::make_unique<FakeDiscovery>();
        auto ownShares = std::make_unique<FakeShares>();
        discovery = ownDiscovery.get();
        shares = ownShares.get();
        sources.Discovery = std::move(ownDiscovery);
        sources.Shares = std::move(ownShares);
        sources.ShowHiddenShares = [this] { return showHidden; };
        sources.MakeDevices = [] { return std::make_unique<FakeDevices>(); };
        view = std::make_unique<TDiskView>(tree, [](const std::vector<TFileRow>&) {}, 0, true, std::move(sources));
    }
    void TearDown() override
    {
        tree.Clear();
        view.reset();
        DiskListFree(DiskList);
        platform::RegistryStore::setGlobalForTests(nullptr);
    }

    void setManualHosts(const QStringList& entries)
    {
        THostNameList list;
        for (const QString& entry : entries)
            list.add(entry);
        Settings.EnumManualHostNames.set(std::move(list));
    }
    void expandNetwork() { zt::test::expandNetwork(*view); }
    QStringList servers() const { return zt::test::networkServers(*view); }
};

TEST_F(LocationNetworkTest, WithoutDiscoveryNetworkShowsTheHandAddedServersAtOnce)
{
    setManualHosts({"//nas", "//Printer"});
    expandNetwork();
    EXPECT_EQ(discovery->scans, 1);
    EXPECT_EQ(servers(), QStringList({"nas", "Printer"}));
    EXPECT_TRUE(view->NetworkRoot()->CaptionSuffix.isEmpty());
    EXPECT_TRUE(view->NetworkRoot()->GetChild(0)->Visible);
}

// The first expansion by the discovery's state; later ones start nothing.
TEST_F(LocationNetworkTest, TheFirstExpansionFollowsTheDiscovery)
{
    setManualHosts({"//nas"});
    discovery->starts = true;
    expandNetwork();
    EXPECT_EQ(discovery->scans, 1);
    EXPECT_EQ(view->NetworkRoot()->CaptionSuffix, QStringLiteral(" (\u23F3)"));
    EXPECT_TRUE(servers().isEmpty());
    EXPECT_TRUE(view->IsDiscoveryRunning());
    EXPECT_EQ(log.count("Discovery Asked By User"), 1);
    expandNetwork();
    EXPECT_EQ(discovery->scans, 1);

    discovery->status = 2;
    discovery->servers = {"fileserver", "NAS"};
    view->RefreshNetworkNode();
    EXPECT_TRUE(view->NetworkRoot()->CaptionSuffix.isEmpty());
    EXPECT_EQ(servers(), QStringList({"fileserver", "NAS"})) << "the hand-added nas is NAS";

    // Asked while one runs: the last result at once, no busy mark.
    discovery->starts = false;
    discovery->servers = {"fileserver", "other"};
    view->NetworkDiscovery();
    EXPECT_EQ(servers(), QStringList({"fileserver", "NAS", "other"}));
    EXPECT_TRUE(view->NetworkRoot()->CaptionSuffix.isEmpty());
}

// Stale neighbours both go in one merge; names that are no host names never
// come in, from the discovery or from the stored list.
TEST_F(LocationNetworkTest, OneMergeRemovesEveryStaleServerAndRefusesBadNames)
{
    discovery->status = 2;
    discovery->servers = {"a", "b", "c", "d"};
    expandNetwork();
    ASSERT_EQ(servers(), QStringList({"a", "b", "c", "d"}));
    discovery->servers = {"a", "d", "a/b", QStringLiteral("x\u0007y"), QString(300, u'x'), "//x", ""};
    setManualHosts({"//kept", "//bad\\name"});
    EXPECT_TRUE(view->MergeServerNodes());
    EXPECT_EQ(servers(), QStringList({"a", "d", "kept"}));
    EXPECT_FALSE(view->MergeServerNodes());

    // Typed or dropped: a leading "//" is taken off, and only that.
    EXPECT_EQ(view->AddManualHostName("//nas")->GetName(), "nas");
    EXPECT_EQ(view->AddManualHostName("////nas"), nullptr);
    EXPECT_EQ(view->AddManualHostName("a/b"), nullptr);
    EXPECT_TRUE(Settings.EnumManualHostNames.get().find("//nas") >= 0);
    EXPECT_FALSE(view->MergeServerNodes()) << "a hand-added server stays";
    EXPECT_TRUE(servers().contains("nas"));
}

TEST_F(LocationNetworkTest, ShareEnumByAlgorithmAndHiddenShares)
{
    shares->shares = {{"photos", 0}, {"admin$", 0}, {"queue", 1}, {"ghost", 0}};
    shares->silent = {"ghost"};
    struct Case {
        int32_t algorithm;
        bool showHidden;
        QStringList listed;
    };
    const Case cases[] = {
        {2, false, {"photos"}},
        {2, true, {"photos", "admin$", "ghost"}},
        {1, false, {"photos"}},
        {1, true, {"photos", "ghost"}},
        {0, true, {}},
    };
    setManualHosts({"//nas"});
    expandNetwork();
    TTreeExNode* nas = view->NetworkRoot()->GetChild(0);
    for (const Case& c : cases) {
        Settings.NetEnumAlgo = c.algorithm;
        showHidden = c.showHidden;
        while (nas->ChildCount() > 0)
            tree.DeleteNode(nas->GetChild(0));
        EXPECT_FALSE(view->ShareEnum(nas));
        QStringList listed;
        for (const TTreeExNode* share : nas->Children)
            listed << share->GetName();
        EXPECT_EQ(listed, c.listed) << c.algorithm << " " << c.showHidden;
    }
    Settings.NetEnumAlgo = 2;
    shares->shares = {{"photos", 0}};
    view->ShareEnum(nas);
    ASSERT_EQ(nas->ChildCount(), 1);
    EXPECT_EQ(nas->GetChild(0)->GetPath(), "//nas/photos");
    int servers = 0;
    for (const auto& device : *DiskList)
        servers += device->Kind == DeviceKindNetworkServer ? int(device->Roots.count("//nas")) : 0;
    EXPECT_EQ(servers, 1) << "the server is entered once";
    EXPECT_EQ(log.count("WNetServerEnum found:photos"), 3);
    EXPECT_EQ(log.count("NetShareEnum found://nas/queue  Shi1Type:1"), 2);

    // Failures: the second way answers true with a warning, the first logs
    // the library's error; what was listed stays.
    shares->error = EHOSTUNREACH;
    Settings.NetEnumAlgo = 1;
    EXPECT_TRUE(view->ShareEnum(nas));
    EXPECT_EQ(log.count("NetShareEnum error"), 1);
    Settings.NetEnumAlgo = 2;
    EXPECT_FALSE(view->ShareEnum(nas));
    EXPECT_EQ(log.count(QStringLiteral("Server=nas error=%1. No route to host").arg(EHOSTUNREACH)), 2);
    EXPECT_EQ(log.count(" | libsmbclient"), 2);
}

// A server added by hand that does not answer says so on its node, and the
// log says why, under either way of listing; an answer clears the mark.
TEST_F(LocationNetworkTest, AServerThatCannotBeReachedSaysSoOnItsNode)
{
    EnglishTexts english;
    setManualHosts({"//nas"});
    expandNetwork();
    TTreeExNode* nas = view->NetworkRoot()->GetChild(0);
    const struct {
        int32_t algorithm;
        int32_t error;
        const char* why;
    } cases[] = {
        {2, EHOSTUNREACH, "No route to host"},
        {2, ETIMEDOUT, "Connection timed out"},
        {1, ECONNREFUSED, "Connection refused"},
    };
    for (const auto& c : cases) {
        Settings.NetEnumAlgo = c.algorithm;
        shares->shares.clear();
        shares->error = c.error;
        view->ShareEnum(nas);
        EXPECT_EQ(nas->CaptionSuffix, QStringLiteral(" (cannot be reached)")) << c.why;
        EXPECT_EQ(log.count(QStringLiteral("Server=nas error=%1. %2 | libsmbclient").arg(c.error).arg(c.why)), 1)
            << c.why;

        shares->shares = {{"photos", 0}};
        shares->error = 0;
        view->ShareEnum(nas);
        EXPECT_TRUE(nas->CaptionSuffix.isEmpty()) << c.why;
        while (nas->ChildCount() > 0)
            tree.DeleteNode(nas->GetChild(0));
    }
}

// A share lists the folder it is mounted on; one without a mount lists
// nothing.
TEST_F(LocationNetworkTest, SharesListThroughTheirMounts)
{
    QTemporaryDir mounted;
    zt::test::makeFolder(mounted.path() + "/2024");
    zt::test::SystemTree system;
    system.write("/proc/self/mountinfo", "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                         "2 1 0:40 / " + QFile::encodeName(mounted.path()) + " rw - cifs //NAS/photos rw\n");
    zt::test::SystemRoot root(system.path());
    setManualHosts({"//nas"});
    expandNetwork();
    TTreeExNode* nas = view->NetworkRoot()->GetChild(0);
    shares->shares = {{"photos", 0}, {"music", 0}};
    view->ShareEnum(nas);
    ASSERT_EQ(nas->ChildCount(), 2);
    for (TTreeExNode* share : nas->Children) {
        share->Row.Expanded = true;
        view->LoadNodeContent(share, true, false);
    }
    ASSERT_EQ(nas->GetChild(0)->ChildCount(), 1);
    EXPECT_EQ(nas->GetChild(0)->GetChild(0)->GetPath(), "//nas/photos/2024");
    EXPECT_EQ(nas->GetChild(1)->ChildCount(), 0);
    EXPECT_EQ(view->WatchCount(), 1) << "only the mounted share is watched";
}

// Each rebuild enters the devices anew, without the former build's entries.
TEST_F(LocationNetworkTest, DevicesAreListedOnceAfterRebuilds)
{
    for (int i = 0; i < 2; ++i) {
        tree.Clear();
        view->ClearRootTeDirs();
        view->CreateRootTeDirs();
    }
    ASSERT_EQ(view->DevicesRoot()->ChildCount(), 1);
    EXPECT_EQ(view->DevicesRoot()->GetChild(0)->GetName(), "#Phone");
    int devices = 0;
    for (const auto& device : *DiskList)
        devices += device->Kind == DeviceKindPortableDevice ? 1 : 0;
    EXPECT_EQ(devices, 1);
}

} // namespace
