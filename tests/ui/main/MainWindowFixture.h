/*
 * Gives each main-window test its own temporary home, a registry store file under the config
 * directory installed as the global store, default settings and cleared creation hooks. TearDown
 * destroys the form first, then clears the hooks and removes the global store before the store
 * member is destroyed.
 */
#pragma once

// A main window made in a home of its own, with the settings at their
// defaults and no creation hook set.

#include "platform/Locations.h"
#include "platform/RegistryStore.h"
#include "settings/SettingsStore.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"
#include "ui/main/Main.h"
#include "ui/main/lifecycle/MainCreateHooks.h"

#include <gtest/gtest.h>

#include <memory>

class MainWindowTest : public ::testing::Test {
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
        // EXPECT rather than ASSERT: a missing name fails the test but still returns null, which
        // the caller must handle.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
};
