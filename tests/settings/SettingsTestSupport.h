/*
 * SetUp gives each test a fresh registry file in a temporary home, installs it as the global store
 * and fixes the install time, then resets the global Settings; TearDown resets them again and
 * unhooks the store. The static helpers open their own Registry objects on that global store to
 * write, delete or check raw values, and the log is read back through logText and logCount.
 */
#pragma once

// A temporary home, a registry store of its own and a logger writing plain
// text, so that the settings can be loaded, saved and inspected in a test.

#include "platform/Registry.h"
#include "platform/RegistryStore.h"
#include "settings/ProgramKey.h"
#include "settings/Settings.h"
#include "settings/SettingsComputedDefaults.h"
#include "settings/SettingsStore.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace settingstest {

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<platform::RegistryStore>(home.path() + QStringLiteral("/registry.json"));
        platform::RegistryStore::setGlobalForTests(store.get());
        // A fixed install time makes the default InstallTS, and so the stored dump, the same on
        // every run.
        SetInstallTimeSource([] { return uint64_t(133515648000000000); });
        SetDefaultSettings(true); // whatever an earlier test left
        // Cleared so a test can tell whether its load reset the record.
        Settings.bDefaultsSet = false;
    }

    void TearDown() override
    {
        // Leaves the global Settings at their defaults for whatever runs next.
        SetDefaultSettings(true);
        SetInstallTimeSource(nullptr);
        platform::RegistryStore::setGlobalForTests(nullptr);
    }

    QString registryPath() const { return store->filePath(); }

    QByteArray registryFile() const
    {
        QFile file(registryPath());
        // A missing or unreadable file gives an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // What the log holds so far (records in plain text).
    QString logText() const { return logCapture.text(); }

    qsizetype logCount(const QString& text) const { return logCapture.count(text); }

    static QString key(const QString& subKey) { return ProgramSubKey(subKey); }

    static void writeInt(const QString& path, const QString& name, int32_t value)
    {
        Registry registry(Registry::Access::All);
        // true creates the key when needed; an ASSERT failing here only returns from the helper,
        // and the test goes on marked as failed.
        ASSERT_TRUE(registry.openKey(path, true));
        registry.writeInt32(name, value);
        registry.closeKey();
    }

    static void writeText(const QString& path, const QString& name, const QString& value)
    {
        Registry registry(Registry::Access::All);
        ASSERT_TRUE(registry.openKey(path, true));
        registry.writeString(name, value);
        registry.closeKey();
    }

    static void deleteValue(const QString& path, const QString& name)
    {
        Registry registry(Registry::Access::All);
        // The key and the value must both exist, or the test is marked as failed.
        ASSERT_TRUE(registry.openKey(path, false));
        ASSERT_TRUE(registry.deleteValue(name));
        registry.closeKey();
    }

    static bool keyExists(const QString& path) { return Registry(Registry::Access::Read).keyExists(path); }

    static bool valueExists(const QString& path, const QString& name)
    {
        Registry registry(Registry::Access::Read);
        return registry.openKey(path, false) && registry.valueExists(name);
    }

    // Members start in declaration order: home must exist before logCapture, whose initializer
    // uses its path.
    zt::test::TempHome home;
    std::unique_ptr<platform::RegistryStore> store;
    zt::test::LogCapture logCapture{3, home.path()};
};

} // namespace settingstest
