#pragma once

// What a benchmark of the scan needs of the program around it: its own
// folders and registry in a temporary home, the default settings and the
// file-kind cards. Undone when the object goes.

#include "filekinds/IdCardsMap.h"
#include "platform/RegistryStore.h"
#include "settings/SettingsComputedDefaults.h"
#include "settings/SettingsStore.h"

#include <QTemporaryDir>

#include <memory>
#include <vector>

// No desktop file classes: the cards are the program's own.
class NoFileClasses : public TFileClassSource {
public:
    std::vector<TFileClass> FileClasses() const override { return {}; }
};

class BenchProgramHome {
public:
    BenchProgramHome()
    {
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            qputenv(name, home_.path().toUtf8());
        store_ = std::make_unique<platform::RegistryStore>(home_.path() + QStringLiteral("/registry.json"));
        platform::RegistryStore::setGlobalForTests(store_.get());
        SetInstallTimeSource([] { return uint64_t(0); });
        SetDefaultSettings(true);
        cards_ = std::make_unique<TExtIdCards>(NoFileClasses(), DarkTextsFromSettings());
        gExtIdCards.store(cards_.get());
    }
    ~BenchProgramHome()
    {
        gExtIdCards.store(nullptr);
        platform::RegistryStore::setGlobalForTests(nullptr);
    }
    BenchProgramHome(const BenchProgramHome&) = delete;
    BenchProgramHome& operator=(const BenchProgramHome&) = delete;

private:
    QTemporaryDir home_;
    std::unique_ptr<platform::RegistryStore> store_;
    std::unique_ptr<TExtIdCards> cards_;
};
