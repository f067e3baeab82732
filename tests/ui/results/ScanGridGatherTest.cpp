// The media information the scan did not read, read behind the grid's busy
// gate with the wait panel; and the same-content pass's wait panel.

#include "model/ScanItemCacheTestSupport.h"
#include "ui/results/ScanGridScriptedSite.h"
#include "ui/results/ScanGridTestSupport.h"

#include "db/DBLiteDescTables.h"
#include "model/ScanItemCacheRows.h"
#include "model/ScanItemGroupState.h"
#include "model/ScanItemPairServices.h"
#include "ui/results/ScanGridContentPass.h"
#include "ui/results/ScanGridGather.h"

#include <QCoreApplication>

#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace {

using scangridtest::GridFixture;

// The wait panel as the grid's commands see it, with its cancel button.
class PanelSite : public scangridtest::ScriptedSite {
public:
    std::atomic<bool> Cancel{false};
    int32_t Shown = 0;
    int32_t Hidden = 0;
    std::vector<std::pair<int32_t, int32_t>> Progress;
    // Presses the cancel button once this many files are done.
    int32_t CancelAt = -1;

    void ShowWaitPanel(const QString& text) override
    {
        ScriptedSite::ShowWaitPanel(text);
        Cancel = false;
        ++Shown;
    }
    void HideWaitPanel() override { ++Hidden; }
    void SetWaitProgress(int32_t done, int32_t total) override
    {
        Progress.emplace_back(done, total);
        if (done == CancelAt)
            Cancel = true;
    }
    const std::atomic<bool>* CancelFlag() const override { return &Cancel; }
};

// A reader that fails on the files named "bad".
class FailingServices : public scanitemtest::RecordingServices {
public:
    void RetrieveImageInfo(TScanItem& item, TAVcodec* avcodec, const std::atomic<bool>* abort) override
    {
        RecordingServices::RetrieveImageInfo(item, avcodec, abort);
        if (item.Name->startsWith(QLatin1String("bad")))
            throw std::runtime_error("unreadable");
    }
};

class ScanGridGatherTest : public GridFixture {
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        device.Kind = 1;
        gScanItemServices.store(&failing);
    }

    TGroupItems* Pictures(std::initializer_list<const char*> names)
    {
        auto group = std::make_unique<TGroupItems>(&images, nullptr, nullptr, kGroupFound);
        for (const char* name : names) {
            items.push_back(Make(QStringLiteral("/pics"), QString::fromLatin1(name), 100));
            group->AddItem(items.back().get());
        }
        groups.push_back(std::move(group));
        return groups.back().get();
    }

    FailingServices failing;
    PanelSite site;
};

TEST_F(ScanGridGatherTest, InformationIsReadOnceBehindTheBusyGate)
{
    TGroupItems* g = Pictures({"a.jpg", "bad.jpg", "c.jpg"});
    Add({g});
    // Known already: not read again.
    g->Items()[2]->RowImage.Set(kTfHasInfo, 1);
    TScanGridGather gather(*model, site);
    TGatherNeeds info;
    info.Info = true;

    // Busy: refused with the warning, nothing read, the command not run.
    host.WaitPanel = true;
    int32_t runs = 0;
    EXPECT_FALSE(gather.Run(info, [&](bool) { ++runs; }));
    EXPECT_EQ(host.BusyWarnings, 1);
    host.WaitPanel = false;

    site.Hold = true;
    bool cancelled = true;
    ASSERT_TRUE(gather.Run(info, [&](bool c) {
        ++runs;
        cancelled = c;
    }));
    EXPECT_EQ(site.Shown, 1);
    EXPECT_TRUE(model->IsBusy());
    EXPECT_EQ(runs, 0);
    site.Finish();
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(cancelled);
    EXPECT_FALSE(model->IsBusy());
    EXPECT_EQ(site.Hidden, 1);
    EXPECT_EQ(failing.Calls, (QStringList{"RetrieveImageInfo", "RetrieveImageInfo"}));
    // The file that failed is marked as having no information; the visit went on.
    EXPECT_EQ(g->Items()[1]->ProcessState(), kProcessNoInfo);
    EXPECT_EQ(site.Progress.back(), std::make_pair(2, 2));

    // Nothing asked for: the command runs at once, no panel.
    site.Hold = false;
    EXPECT_TRUE(gather.Run(TGatherNeeds(), [&](bool c) {
        ++runs;
        cancelled = c;
    }));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(site.Shown, 1);
}

// A file a command deleted, sent to the trash or moved is no longer where the
// grid shows it: neither its information nor its metadata is read, so the
// reading never reaches a path that is gone.
TEST_F(ScanGridGatherTest, FilesNoLongerInPlaceAreNotRead)
{
    struct Case {
        const char* name;
        uint8_t state;
        bool read;
    };
    const Case cases[] = {
        {"in-place.jpg", kItemInPlace, true},
        {"job-failed.jpg", 1, true},
        {"trashed.jpg", kItemDeleted, false},
        {"moved.jpg", kItemMoved, false},
    };
    TGroupItems* g = Pictures({cases[0].name, cases[1].name, cases[2].name, cases[3].name});
    Add({g});
    std::vector<TScanItem*> expected;
    for (size_t i = 0; i < std::size(cases); ++i) {
        g->Items()[i]->GroupState->State = cases[i].state;
        if (cases[i].read)
            expected.push_back(g->Items()[i]);
    }
    const std::vector<TScanItem*> files(g->Items().begin(), g->Items().end());

    std::vector<TScanItem*> lackingInfo;
    for (const TFileToRead& file : FilesLackingInfo(files))
        lackingInfo.push_back(file.Item);
    EXPECT_EQ(lackingInfo, expected);
    EXPECT_EQ(FilesLackingMetadata(files), expected);

    TScanGridGather gather(*model, site);
    TGatherNeeds needs;
    needs.Info = true;
    needs.Metadata = true;
    gather.RunNow(needs);
    EXPECT_EQ(failing.Calls.count(QStringLiteral("RetrieveImageInfo")), qsizetype(expected.size()));
    for (const Case& c : cases)
        if (!c.read)
            EXPECT_EQ(g->Items()[size_t(&c - cases)]->RowImage.Get(kTfHasInfo), 0U) << c.name;
}

// The reading runs on a thread of its own, as in the window: the rows it
// makes and the metadata it saves reach the cache, which only a thread known
// to the tables may touch.
TEST_F(ScanGridGatherTest, TheReadingThreadSavesItsRowsInTheCache)
{
    scanitemtest::OpenCache cache;
    ASSERT_TRUE(cache.Opened());
    struct ThreadSite : PanelSite {
        void StartThread(std::function<void()> work, std::function<void()> done) override
        {
            std::thread(std::move(work)).join();
            done();
        }
    } threaded;
    TGroupItems* g = Pictures({"a.jpg"});
    Add({g});
    TScanItem* item = g->Items()[0];
    ASSERT_EQ(item->RowId, 0U);

    TScanGridGather gather(*model, threaded);
    TGatherNeeds needs;
    needs.Metadata = true;
    bool ran = false;
    ASSERT_TRUE(gather.Run(needs, [&](bool) { ran = true; }));
    ASSERT_TRUE(ran);
    EXPECT_TRUE(failing.Calls.join(u',').startsWith(QLatin1String("ReadFileMetadata")));
    ASSERT_NE(item->RowId, 0U);
    TItemMetadata stored;
    EXPECT_TRUE(LoadMetadataRow(stored, item->RowImage.FileNumber()));
}

TEST_F(ScanGridGatherTest, ACancelStopsTheReadingAndTheCommand)
{
    TGroupItems* g = Pictures({"a.jpg", "b.jpg", "c.jpg", "d.jpg"});
    Add({g});
    TScanGridGather gather(*model, site);
    TGatherNeeds info;
    info.Info = true;
    site.CancelAt = 1;
    bool cancelled = false;
    ASSERT_TRUE(gather.Run(info, [&](bool c) { cancelled = c; }));
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(failing.Calls.size(), 1);
    EXPECT_FALSE(model->IsBusy());
    EXPECT_EQ(site.Hidden, 1);
}

TEST_F(ScanGridGatherTest, TheContentPassShowsTheWaitPanelAndStopsAtItsButton)
{
    struct AllTheSame : TScanItemPairServices {
        bool CompareImageHash(const TScanItem&, const TScanItem&, const TImageCompareLimits&) override { return false; }
        bool SameContent(TScanItem&, TScanItem&, bool, const TCancelFlag*) override { return true; }
    } content;
    gScanItemPairServices.store(&content);
    TGroupItems* first = Group(exact, {4, 4});
    TGroupItems* second = Group(exact, {7, 7, 7});
    Add({first, second}, 0);

    int32_t ends = 0;
    bool finished = true;
    TScanGridContentPass pass(*model, [&](bool end) {
        ++ends;
        finished = end;
    });
    pass.SetPanel(&site);
    // The cancel button pressed after the first group.
    site.CancelAt = 2;
    ASSERT_TRUE(pass.Start(true));
    while (ends == 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_FALSE(finished);
    EXPECT_EQ(site.Shown, 1);
    EXPECT_EQ(site.Hidden, 1);
    EXPECT_EQ(site.Progress.front(), std::make_pair(0, 5));
    EXPECT_NE(first->Items()[0]->GroupState->HighlightNo, kNoHighlight);
    EXPECT_EQ(second->Items()[0]->GroupState->HighlightNo, kNoHighlight);

    // Without the panel the pass runs to its end.
    ASSERT_TRUE(pass.Start(false));
    while (ends == 1)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_TRUE(finished);
    EXPECT_EQ(site.Shown, 1);
    EXPECT_NE(second->Items()[0]->GroupState->HighlightNo, kNoHighlight);
    gScanItemPairServices.store(nullptr);
}

} // namespace
