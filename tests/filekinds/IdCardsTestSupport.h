#pragma once

// A temporary home with a registry store of its own, a plain-text logger and
// the default settings, so that the card maps can be built, overridden and
// their log records read in a test.

#include "filekinds/IdCardsKinds.h"
#include "platform/Registry.h"
#include "platform/RegistryStore.h"
#include "settings/ProgramKey.h"
#include "settings/SettingsComputedDefaults.h"
#include "settings/SettingsStore.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace idcardstest {

// File classes handed in by the test in place of the system's.
class ListedFileClasses : public TFileClassSource {
public:
    ListedFileClasses(std::vector<TFileClass> classes = {})
        : classes_(std::move(classes))
    {
    }
    std::vector<TFileClass> FileClasses() const override { return classes_; }

private:
    std::vector<TFileClass> classes_;
};

class IdCardsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = std::make_unique<platform::RegistryStore>(home.path() + QStringLiteral("/registry.json"));
        platform::RegistryStore::setGlobalForTests(store.get());
        SetInstallTimeSource([] { return uint64_t(0); });
        SetDefaultSettings(true);
    }

    void TearDown() override
    {
        SetInstallTimeSource(nullptr);
        platform::RegistryStore::setGlobalForTests(nullptr);
    }

    // Writes a 32-bit value under the program key's `subKey`, making it.
    static void writeInt(const QString& subKey, const QString& name, int32_t value)
    {
        Registry registry(Registry::Access::All);
        ASSERT_TRUE(registry.openKey(ProgramSubKey(subKey), true));
        registry.writeInt32(name, value);
    }

    static void writeText(const QString& subKey, const QString& name, const QString& value)
    {
        Registry registry(Registry::Access::All);
        ASSERT_TRUE(registry.openKey(ProgramSubKey(subKey), true));
        registry.writeString(name, value);
    }

    static void makeKey(const QString& subKey)
    {
        Registry registry(Registry::Access::All);
        ASSERT_TRUE(registry.openKey(ProgramSubKey(subKey), true));
    }

    static bool keyExists(const QString& subKey)
    {
        return Registry(Registry::Access::Read).keyExists(ProgramSubKey(subKey));
    }

    // The log's records so far, in plain text.
    QString logText() const { return logCapture.text(); }

    zt::test::TempHome home;
    std::unique_ptr<platform::RegistryStore> store;
    zt::test::LogCapture logCapture{3, home.path()};
};

} // namespace idcardstest
