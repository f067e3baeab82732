/*
 * Tests the helpers that write straight to the registry: DeleteRegistryKey, WriteRegistryInteger
 * and the crash counters. storedOnDisk opens a fresh store on the same file, so a check passes
 * only for what has reached the disk, not for what the global store holds in memory. Each counter
 * is raised in Settings and stored at once, and calls from several threads lose no count.
 */
#include "SettingsTestSupport.h"

#include "settings/Sregistry.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using settingstest::SettingsFixture;

namespace {

// The value as a fresh start would find it on disk.
int32_t storedOnDisk(const QString& file, const QString& keyPath, const QString& name)
{
    platform::RegistryStore fresh(file);
    Registry registry(Registry::Access::Read, fresh);
    // A missing key gives -1.
    return registry.openKey(keyPath, false) ? registry.readInt32(name) : -1;
}

} // namespace

using SregistryTest = SettingsFixture;

TEST_F(SregistryTest, DeleteRegistryKeyRemovesEverythingBelowTheProgramKey)
{
    // The call returns false both on an empty store and after deleting a filled key; the key's
    // absence is what shows its effect.
    EXPECT_FALSE(DeleteRegistryKey());
    EXPECT_FALSE(keyExists(ProgramRegistryKey()));

    writeInt(key("Misc"), "AppliTop", 1);
    writeText(key("Profiles\\Mine"), "Paths", "x");
    // A key outside the program key, which must survive the delete.
    writeInt(QStringLiteral("Software\\Other"), "Kept", 1);

    EXPECT_FALSE(DeleteRegistryKey());
    EXPECT_FALSE(keyExists(ProgramRegistryKey()));
    EXPECT_TRUE(keyExists(QStringLiteral("Software\\Other")));
    platform::RegistryStore onDisk(registryPath());
    EXPECT_FALSE(Registry(Registry::Access::Read, onDisk).keyExists(ProgramRegistryKey()));
    EXPECT_EQ(storedOnDisk(registryPath(), QStringLiteral("Software\\Other"), "Kept"), 1);
}

TEST_F(SregistryTest, WriteRegistryIntegerMakesTheKeyAndReachesTheDisk)
{
    WriteRegistryInteger(key("A\\B"), "Value", -7);
    EXPECT_EQ(storedOnDisk(registryPath(), key("A\\B"), "Value"), -7);
}

TEST_F(SregistryTest, CrashCountersAreStoredAtOnce)
{
    Settings.NumThreadCr.store(4);
    Settings.NumAppliCr.store(0);
    IncNumThreadCr();
    IncNumThreadCr();
    EXPECT_EQ(Settings.NumThreadCr.load(), 6);
    EXPECT_EQ(storedOnDisk(registryPath(), key("Stats"), "NumThreadCr"), 6);
    // Only the counter is written: the rest of Stats waits for the save.
    Registry registry(Registry::Access::Read);
    ASSERT_TRUE(registry.openKey(key("Stats"), false));
    EXPECT_EQ(registry.getValueNames(), QStringList({"NumThreadCr"}));

    IncNumAppliCr();
    EXPECT_EQ(Settings.NumAppliCr.load(), 1);
    EXPECT_EQ(storedOnDisk(registryPath(), key("Stats"), "NumAppliCr"), 1);
}

TEST_F(SregistryTest, ConcurrentCrashReportsLoseNoCount)
{
    constexpr int kThreads = 8;
    constexpr int kPerThread = 10;
    Settings.NumThreadCr.store(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < kPerThread; ++i)
                IncNumThreadCr();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // 8 threads of 10 increments must leave exactly 80, in memory and on disk.
    EXPECT_EQ(Settings.NumThreadCr.load(), kThreads * kPerThread);
    EXPECT_EQ(storedOnDisk(registryPath(), key("Stats"), "NumThreadCr"), kThreads * kPerThread);
}
