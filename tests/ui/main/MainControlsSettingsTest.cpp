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
#include "ui/main/MainControlsSettings.h"
#include "ui/main/MainCreateHooks.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <memory>

namespace {

class MainControlsSettings : public ::testing::Test {
protected:
    zt::test::TempHome home;
    std::unique_ptr<platform::RegistryStore> store =
        std::make_unique<platform::RegistryStore>(platform::configDir() + QStringLiteral("/registry.json"));
    zt::test::LogCapture log{1};
    std::unique_ptr<TfMain> form;

    void SetUp() override
    {
        platform::RegistryStore::setGlobalForTests(store.get());
        SetDefaultSettings(true);
        MainCreateHooks() = {};
        MainCreateHooks().RegistryLoadStep2 = [](TfMain& f) { RegistryLoadStep2(f); };
    }
    void TearDown() override
    {
        form.reset();
        MainCreateHooks() = {};
        platform::RegistryStore::setGlobalForTests(nullptr);
    }
    template <typename T>
    T* find(const char* name) const
    {
        T* found = form->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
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
