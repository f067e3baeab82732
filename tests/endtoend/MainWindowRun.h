#pragma once

// The real main window in this process, with what the program's start gives
// it: the scan services and media libraries, a cache database of its own,
// English texts, and dialogs answered at once (and recorded).

#include "app/InitExeScanStart.h"
#include "db/DBLiteDesc.h"
#include "db/DBLiteDescTestSupport.h"
#include "foundation/Stringsbank.h"
#include "model/ScanGroupCriteria.h"
#include "platform/Locations.h"
#include "platform/RegistryStore.h"
#include "settings/Lang.h"
#include "settings/Profiles.h"
#include "settings/SettingsStore.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"
#include "ui/look/MsgDlg.h"
#include "ui/main/Main.h"
#include "ui/main/MainCreateHooks.h"
#include "ui/main/MainDefaultConfiguration.h"
#include "ui/main/MainLocationWindow.h"
#include "ui/main/MainScanStartScans.h"
#include "ui/main/MainTexts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>

#include <functional>
#include <memory>
#include <utility>

namespace endtoend {

// Runs the event loop until `done`, within a bound that only keeps a fault
// from hanging the suite.
inline bool RunUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(120000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Lets the window lay itself out and paint.
inline void Settle()
{
    QDeadlineTimer pause(500);
    while (!pause.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class MainWindowRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::RegistryStore::setGlobalForTests(&store);
        SetDefaultSettings(true);
        ASSERT_EQ(StartHeadlessScanServices(), 0);
        servicesStarted = true;
        gStringsBank = new TStringsBank(true);
        auto lang = std::make_shared<TLang>(home.path(), QStringLiteral("<Zentrovo>"));
        lang->SetSource(3);
        SetLang(lang);
        tables.StartOpenDb(0, false);
        ASSERT_EQ(zt::test::waitForOpening(tables), DBLiteTableSet::kOpenReady);
        gDBLiteTableSet.store(&tables);
        SetMsgDlgExecHook([this](TfMsgDlg& dialog) {
            shown << dialog.Message()->text();
            return int32_t(mrOk);
        });
        MainCreateHooks() = {};
        MainCreateHooks().LocationView = [](TfMain& form) { return MakeMainLocationView(form); };
        MainCreateHooks().DefaultConfiguration = [](TfMain& form) { DefaultConfiguration(form); };
        MainCreateHooks().SetMainTexts = [](TfMain& form) { SetMainTexts(form); };
    }

    void TearDown() override
    {
        form.reset();
        MainCreateHooks() = {};
        SetMsgDlgExecHook(nullptr);
        gDBLiteTableSet.store(nullptr);
        SetLang(nullptr);
        delete std::exchange(gStringsBank, nullptr);
        if (servicesStarted)
            StopHeadlessScanServices();
        TMainScanMakers::MediaPools() = nullptr;
        platform::RegistryStore::setGlobalForTests(nullptr);
    }

    // The window, shown at `size`, set to search `tree` alone in identical
    // files mode.
    void OpenWindow(const QString& tree, const QSize& size)
    {
        form = std::make_unique<TfMain>(TMainStartOptions{});
        form->ApplyParamsDefaults();
        form->SetScanMode(smIdentical);
        ASSERT_NE(form->ProfileFolders, nullptr);
        form->ProfileFolders->UncheckAll();
        ASSERT_EQ(form->ProfileFolders->CheckPaths({{tree, true}}), 1);
        form->resize(size);
        form->show();
        Settle();
    }

    // Presses Start and waits for the scan's end, no dialog shown.
    void Scan()
    {
        form->findChild<QAbstractButton*>(QStringLiteral("bStart"))->click();
        ++scans;
        ASSERT_TRUE(RunUntil([&] { return log.count(QStringLiteral("SCAN   COMPLETED")) == scans || !shown.isEmpty(); }))
            << shown.join(u'|').toStdString();
        ASSERT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
        Settle();
    }

    zt::test::TempHome home;
    platform::RegistryStore store{platform::configDir() + QStringLiteral("/registry.json")};
    zt::test::LogCapture log{3};
    zt::test::CacheFolders folders;
    DBLiteTableSet tables{folders.db(), 7};
    QStringList shown;
    qsizetype scans = 0;
    bool servicesStarted = false;
    std::unique_ptr<TfMain> form;
};

} // namespace endtoend
