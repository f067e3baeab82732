#pragma once

// The main window with what a scan needs around it: a temporary home and
// registry, an open cache database, a log, the message dialog answered at
// once, a folder panel over the test owner's tree, and the outside of the
// window recorded.

#include "db/DBLiteDesc.h"
#include "db/DBLiteDescTestSupport.h"
#include "engine/ScanClock.h"
#include "foundation/Logs.h"
#include "model/ScanGroupTestSupport.h"
#include "model/ScanGroupCriteria.h"
#include "settings/Settings.h"
#include "support/LogCapture.h"
#include "ui/look/MsgDlg.h"
#include "ui/look/TreeExTestOwner.h"
#include "ui/main/Main.h"
#include "ui/main/folders/MainFolderPanel.h"
#include "support/MainOutsideStandIn.h"
#include "MainWindowFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>

#include <functional>
#include <memory>
#include <optional>

// The location view as the scan start and the drops see it.
class TStartFolderSource : public TFolderSource {
public:
    QStringList& SearchFilesList() override { return search; }
    QStringList& CompareFilesList() override { return compare; }
    void ShowSearchFilesList() override { calls << QStringLiteral("ShowSearchFilesList"); }
    void ShowCompareFilesList() override { calls << QStringLiteral("ShowCompareFilesList"); }
    void ClearRootTeDirs() override {}
    void SetListDisplayOptions(int32_t, bool) override {}
    void CreateRootTeDirs() override {}
    void UpdateRootTeDirsCaptions() override {}
    int32_t ExecuteAddServerName(QString&) override { return 0; }
    TTreeExNode* AddServerNode(const QString& hostName) override
    {
        calls << QStringLiteral("AddServerNode(%1)").arg(hostName);
        return nullptr;
    }
    void NetworkDiscovery() override {}
    bool IsDiscoveryRunning() const override { return false; }

    QStringList search, compare, calls;
};

class TStartFolderShell : public TFolderShell {
public:
    void OpenFolder(const QString&) override {}
    void OpenFile(const QString&) override {}
    void SetClipboardText(const QString&) override {}
    bool ChooseFiles(QStringList&) override { return false; }
};

class ScanStartForm : public MainWindowTest {
protected:
    zt::test::CacheFolders folders;
    DBLiteTableSet tables{folders.db(), 7};
    TTreeExTestOwner owner;
    // The one device the identification knows, the owner's mount point, in
    // place of the window's own list while the window lives.
    std::optional<scangrouptest::ScopedDiskList> disks;
    TStartFolderSource source;
    TStartFolderShell shell;
    TFolderPanel panel{owner.tree, source, shell};
    TMainOutsideStandIn* outside = nullptr;
    QStringList shown;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        gLogs.load()->SetLogLevel(3);
        SetMsgDlgExecHook([this](TfMsgDlg& dialog) {
            shown << dialog.Message()->text();
            return int32_t(mrOk);
        });
        tables.StartOpenDb(0, false);
        ASSERT_EQ(zt::test::waitForOpening(tables), DBLiteTableSet::kOpenReady);
        gDBLiteTableSet.store(&tables);
        form = std::make_unique<TfMain>(TMainStartOptions{});
        auto recorded = std::make_unique<TMainOutsideStandIn>();
        outside = recorded.get();
        form->SetOutside(std::move(recorded));
        form->AttachFolderPanel(&panel, nullptr);
        disks.emplace().Add(DeviceKindLocalDisk, owner.Mount(), 2);
        form->ApplyParamsDefaults();
        form->SetScanMode(smIdentical);
        form->RefreshScanConfigPanels();
    }

    void TearDown() override
    {
        disks.reset();
        form.reset();
        gDBLiteTableSet.store(nullptr);
        SetScanTickSource({});
        SetMsgDlgExecHook(nullptr);
        MainWindowTest::TearDown();
    }

    // Runs the event loop until `done`; false when it never comes.
    static bool RunUntil(const std::function<bool()>& done)
    {
        QDeadlineTimer deadline(60000);
        while (!done() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    // Checks the test owner's folder below its one mount point.
    void CheckFolder(const QString& relative)
    {
        ASSERT_NE(owner.tree.CheckPath(owner.Mount() + u'/' + relative, true), nullptr) << relative.toStdString();
    }
};
