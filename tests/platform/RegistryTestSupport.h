#pragma once

#include "platform/Locations.h"
#include "platform/Registry.h"
#include "platform/RegistryStore.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QString>

#include <memory>

// A store on registry.json in a temporary config folder, and the store the
// next run of the program would load from the same file.
class RegistryFixture : public ::testing::Test {
protected:
    zt::test::TempHome home;
    const QString file = platform::configDir() + QStringLiteral("/registry.json");
    platform::RegistryStore store{file};

    std::unique_ptr<platform::RegistryStore> nextRun() const
    {
        return std::make_unique<platform::RegistryStore>(file);
    }
};
