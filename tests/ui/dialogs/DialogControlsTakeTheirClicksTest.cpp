// Every control of the result dialogs takes the click a user gives it, on
// each of a dialog's pages and in each of its modes: no picture or panel
// made after a button, an edit or a box lies over it. (The full-screen
// viewer holds no control: its picture and its info bar only.)

#include "RenameTestSupport.h"

#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItemsUpdate.h"
#include "support/ControlsAtTheirCentre.h"
#include "support/EachPage.h"
#include "ui/dialogs/AddServerName.h"
#include "ui/dialogs/CM2SubFolders.h"
#include "ui/dialogs/LocateItem.h"
#include "ui/dialogs/Rename1Item.h"
#include "ui/dialogs/RenameNItems.h"
#include "ui/dialogs/SelectItems.h"
#include "ui/look/MsgDlg.h"
#include "ui/results/ScanGrid.h"
#include "ui/results/ScanGridDistribution.h"

#include <QApplication>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <memory>

using namespace renametest;

namespace {

class DialogControls : public RenameFixture {
protected:
    void SetUp() override
    {
        RenameFixture::SetUp();
        SetMsgDlgExecHook([](TfMsgDlg&) { return int32_t(1); });
        a = Selected(QStringLiteral("/data"), QStringLiteral("a.jpg"), 100);
        b = Selected(QStringLiteral("/data/sub"), QStringLiteral("b.jpg"), 2000);
        // More criteria than one, so the nested-folders mode can be chosen.
        criteria.CritFileExt = 0;
        criteria.CritFileSize.bActive = true;
        grid = std::make_unique<TScanDrawGrid>(nullptr, host, 2);
        grid->resize(900, 600);
        TGroupsUpdate batch;
        batch.Init(1);
        for (TGroupItems* group : GroupList())
            batch.AddNewGroup(group);
        grid->TakeBatch(batch);
    }
    void TearDown() override
    {
        grid.reset();
        SetMsgDlgExecHook({});
        RenameFixture::TearDown();
    }

    // Shows the dialog and checks each of its pages.
    static void Check(QWidget& dialog, const char* what)
    {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        zt::test::ForEachPage(dialog, [&](const QString& page) {
            EXPECT_EQ(zt::test::CoveredControls(dialog).join(u'\n').toStdString(), "")
                << what << " " << page.toStdString();
        });
    }

    TScanItem* a = nullptr;
    TScanItem* b = nullptr;
    TScanCriteria criteria;
    std::unique_ptr<TScanDrawGrid> grid;
};

TEST_F(DialogControls, EveryControlOfEachDialogTakesItsClick)
{
    QString text;
    QStringList lines;
    {
        TDistributionRequest request;
        request.Criteria = &criteria;
        request.Groups = GroupList();
        TfCM2SubFolders dialog(nullptr, 1, &text, &lines, request);
        Check(dialog, "separate folders, one folder");
        ASSERT_TRUE(dialog.rbNSubFoldersMode->isEnabled());
        dialog.rbNSubFoldersMode->click();
        Check(dialog, "separate folders, nested folders");
    }
    {
        TfAddServerName dialog(nullptr, &text);
        Check(dialog, "server name");
    }
    {
        TfLocateItem dialog(nullptr, true, &text);
        Check(dialog, "locate");
    }
    {
        TfRename1Item dialog(nullptr, *a);
        Check(dialog, "rename one file");
    }
    {
        TfRenameNItems dialog(nullptr, 1, GroupList(), [] {});
        Check(dialog, "rename files");
    }
    for (const bool similarMedia : {false, true}) {
        TSelectItemsRequest request;
        request.Grid = grid.get();
        request.bSimilarMedia = similarMedia;
        request.DateOrder = 1;
        request.bShowHints = true;
        request.FileName = *a->Name;
        request.Folder = QStringLiteral("/data");
        TfSelectItems dialog(request);
        Check(dialog, similarMedia ? "selection, similar media" : "selection");
    }
}

} // namespace
