#include "ui/scantab/ScanTabTestSupport.h"

#include "engine/ScanEnd.h"
#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsUpdate.h"
#include "model/ScanItemGroupState.h"
#include "platform/FileNames.h"
#include "support/ByteNamedTempDir.h"
#include "support/ScriptedPicker.h"
#include "ui/look/MsgDlg.h"
#include "ui/results/ScanGrid.h"
#include "ui/results/ScanGridExport.h"
#include "ui/results/ScanGridExportRun.h"
#include "ui/results/ScanGridMaker.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include <sys/stat.h>

namespace {

// Every name below `root`, as the bytes the disk holds, with the SHA-256 of
// each file's content.
std::map<std::string, QByteArray> TreeBelow(const QString& root)
{
    std::map<std::string, QByteArray> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(platform::nameToBytes(root).toStdString())) {
        QByteArray digest;
        if (entry.is_regular_file()) {
            QFile file(QString::fromStdString(entry.path().native()));
            if (file.open(QIODevice::ReadOnly))
                digest = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
        }
        tree[entry.path().native()] = digest;
    }
    return tree;
}

// Copy to and Move to on a duplicate of a real scan's grid, and Save As of an
// export, with a folder picker whose first answer is the name Qt decodes for
// a folder whose name is not UTF-8.
class ScanGridChosenFolderTest : public scantabtest::ScanTabFixture {
protected:
    void SetUp() override
    {
        ScanTabFixture::SetUp();
        context.GridMaker = &maker;
        root = dir.path();
        const QByteArray bytes = platform::nameToBytes(root);
        ASSERT_EQ(::mkdir((bytes + "/caf\xE9").constData(), 0755), 0);
        ASSERT_EQ(::mkdir((bytes + "/kept").constData(), 0755), 0);
        ASSERT_EQ(::mkdir((bytes + "/files").constData(), 0755), 0);
        SetMsgDlgExecHook([this](TfMsgDlg& message) {
            said << message.Message()->text();
            return int32_t(6); // Yes to a confirmation
        });
    }
    void TearDown() override
    {
        SetMsgDlgExecHook({});
        scan.reset();
        ScanTabFixture::TearDown();
    }

    // A scan whose grid shows one group of two files of the same bytes.
    void ShowPair()
    {
        TScanCriteria criteria;
        criteria.Mode = smIdentical;
        criteria.CritAllFilesCRC = true;
        criteria.Update();
        scan = MakePagedScan(criteria);
        CreateTab(*scan, context);
        std::vector<TScanItem*> files;
        for (const char* name : {"master", "duplicate"}) {
            QFile file(root + QStringLiteral("/files/") + QString::fromLatin1(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("the same bytes");
            file.close();
            itemStore.push_back(Make(root + QStringLiteral("/files"), QString::fromLatin1(name), 14));
            files.push_back(itemStore.back().get());
        }
        groupStore.push_back(std::make_unique<TGroupItems>(nullptr, files[0], files[1], kGroupFound));
        auto batch = std::make_unique<TGroupsUpdate>();
        batch->Init(0);
        batch->AddNewGroup(groupStore.back().get());
        scan->AddResultGroups(std::move(batch));
        duplicate = files[1];
    }

    void Trigger(const char* action)
    {
        scan->Results->SelectAllExceptMaster();
        auto* grid = qobject_cast<TScanDrawGrid*>(PageOf(*scan).dgScan);
        ASSERT_NE(grid, nullptr);
        auto* popup = grid->findChild<QMenu*>(QStringLiteral("pmScanGrid"));
        ASSERT_NE(popup, nullptr);
        popup->findChild<QAction*>(QLatin1String(action))->trigger();
        // The job's end comes through the main thread's event loop.
        for (int i = 0; i < 10000 && scan->Grid->IsJobRunning(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_FALSE(scan->Grid->IsJobRunning());
    }

    zt::test::ByteNamedTempDir dir;
    QString root;
    QStringList said;
    TScanGridResultsMaker maker;
    std::unique_ptr<TScan> scan;
    TScanItem* duplicate = nullptr;
    std::vector<std::unique_ptr<TScanItem>> itemStore;
    std::vector<std::unique_ptr<TGroupItems>> groupStore;
};

TEST_F(ScanGridChosenFolderTest, AFolderNameThePickerCouldNotDecodeIsRefusedAndNothingIsWritten)
{
    const QString refusal = QStringLiteral("Incorrect path. Please enter a valid path.");
    const QString decoded = root + QStringLiteral("/caf") + QChar(QChar::ReplacementCharacter);
    const QString kept = root + QStringLiteral("/kept");
    enum Command { CopyTo, MoveTo, SaveAs };
    const std::vector<std::pair<const char*, Command>> commands = {
        {"copy to", CopyTo}, {"move to", MoveTo}, {"save as", SaveAs}};
    for (const auto& [what, chosen] : commands) {
        const Command command = chosen;
        for (const bool cancelSecond : {true, false}) {
            SCOPED_TRACE(std::string(what) + (cancelSecond ? ", then cancelled" : ", then a kept folder"));
            said.clear();
            if (command != SaveAs)
                ShowPair();
            const auto before = TreeBelow(root);
            const QString name = command == SaveAs ? QStringLiteral("/list.csv") : QString();
            zt::test::ScriptedPicker script(
                {decoded + name, cancelSecond ? std::nullopt : std::optional(kept + name)});

            QString exportPath;
            if (command == SaveAs)
                exportPath = AskExportPath(TExportFormat::Csv, nullptr);
            else
                Trigger(command == CopyTo ? "miCopyToFolder" : "miMoveToFolder");

            EXPECT_TRUE(script.AllTaken());
            ASSERT_FALSE(said.isEmpty());
            EXPECT_EQ(said.front(), refusal);
            EXPECT_EQ(said.count(refusal), 1);
            auto expected = before;
            if (!cancelSecond && command != SaveAs) {
                // The content goes into the folder chosen, as it was.
                const std::string source = platform::nameToBytes(root + QStringLiteral("/files/duplicate")).toStdString();
                expected[platform::nameToBytes(kept + QStringLiteral("/duplicate")).toStdString()] = before.at(source);
                if (command == MoveTo)
                    expected.erase(source);
            }
            EXPECT_EQ(TreeBelow(root), expected);
            if (command == SaveAs)
                EXPECT_EQ(exportPath, cancelSecond ? QString() : kept + QStringLiteral("/list.csv"));
            else
                EXPECT_EQ(duplicate->GroupState->State, !cancelSecond && command == MoveTo ? kItemMoved : 0);
            if (scan) {
                // Each pass starts from the files as they were.
                scan.reset();
                QFile::remove(kept + QStringLiteral("/duplicate"));
            }
        }
    }
}

} // namespace
