#pragma once

// The real main window in this process, over what the program's start gives
// it, its dialogs answered OK (and recorded).

#include "ProgramServicesInProcess.h"
#include "model/ScanGroupCriteria.h"
#include "settings/Profiles.h"
#include "ui/main/Main.h"
#include "ui/main/profiles/MainProfiles.h"
#include "ui/main/scans/MainStartGuard.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QSize>

#include <memory>

namespace endtoend {

class MainWindowRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(services.MediaLibraries(), 0);
        ASSERT_TRUE(services.CacheOpened());
    }

    void TearDown() override { form.reset(); }

    // The window, shown at `size`, set to search `tree` alone in identical
    // files mode.
    void OpenWindow(const QString& tree, const QSize& size)
    {
        form = std::make_unique<TfMain>(TMainStartOptions{});
        form->ApplyParamsDefaults();
        form->SetScanMode(smIdentical);
        ASSERT_NE(form->Profiles().ProfileFolders, nullptr);
        form->Profiles().ProfileFolders->UncheckAll();
        ASSERT_EQ(form->Profiles().ProfileFolders->CheckPaths({{tree, true}}), 1);
        form->resize(size);
        form->show();
        Settle(500);
    }

    // Presses Start and waits for the scan's end, no dialog shown.
    void Scan()
    {
        // Start refuses a press within its debounce interval of the last
        // one, as it does a double click's second press: a search that ends
        // quickly must not make the next start depend on the machine's speed.
        if (lastStart.isValid()) {
            const qint64 left = qint64(TStartDebounce::kIntervalMs) + 100 - lastStart.elapsed();
            if (left > 0)
                Settle(int(left));
        }
        form->findChild<QAbstractButton*>(QStringLiteral("bStart"))->click();
        lastStart.start();
        ++scans;
        ASSERT_TRUE(RunUntil([&] { return log.count(QStringLiteral("SCAN   COMPLETED")) == scans || !shown.isEmpty(); }))
            << shown.join(u'|').toStdString();
        ASSERT_TRUE(shown.isEmpty()) << shown.join(u'|').toStdString();
        Settle(500);
    }

    ProgramServicesInProcess services;
    zt::test::LogCapture& log = services.Log();
    QStringList& shown = services.Shown();
    qsizetype scans = 0;
    QElapsedTimer lastStart;
    std::unique_ptr<TfMain> form;
};

} // namespace endtoend
