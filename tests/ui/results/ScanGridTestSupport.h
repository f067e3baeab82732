/*
 * Shared helpers for the grid tests: a pool whose hiding of groups is set by two flags, a host
 * that returns plain fields and counts each notification, and a fixture that builds groups of
 * in-memory files and feeds them to a new model. A test calls Group to make each group and Add to
 * hand the groups over in one batch, then queries the model. The fixture owns every file and group
 * for the whole test.
 */
#pragma once

// A results grid model with a scan of the test's own: pools whose groups the
// test hides at will, files made in memory, and a host that records what
// the model asks of the page.

#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsUpdate.h"
#include "model/ScanItemTestSupport.h"
#include "ui/results/ScanGridModel.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace scangridtest {

class FakePool : public TGroupItemsPool {
public:
    explicit FakePool(int8_t kind)
        : Kind(kind)
    {
    }
    int8_t Kind = 0;
    // Hides the file groups, and with HidesFolders the duplicate-folder ones.
    bool HidesGroups = false;
    bool HidesFolders = false;

    int8_t PoolKind() const override { return Kind; }
    bool IsGroupHidden(const TGroupItems& group) const override
    {
        // Folder groups follow HidesFolders alone; every other type follows HidesGroups.
        return group.GroupType == kGroupFolders ? HidesFolders : HidesGroups;
    }
};

// Getters return the public fields as the test set them, and the void calls only bump counters for
// the test to compare.
class FakeHost : public TScanGridHost {
public:
    bool SearchMode = false;
    int32_t Order = 0;
    bool Identical = false;
    float Scale = 1.0f;
    bool WaitPanel = false;
    bool ShowHint = false;
    int32_t Tips = 0;
    int32_t AnimationStops = 0;
    int32_t BusyWarnings = 0;
    int32_t MetadataHides = 0;
    // mutable because CollectUngrouped is const yet still counts its calls.
    mutable int32_t Collects = 0;
    std::vector<TUngrouped> Ungrouped;

    bool SearchFilesMode() const override { return SearchMode; }
    int32_t DuplicatesOrder() const override { return Order; }
    bool IdenticalContent() const override { return Identical; }
    bool Compare = false;
    // Identical also turns content comparison on, even when Compare is false.
    bool CompareContent() const override { return Compare || Identical; }
    // -1: as the criteria would have it.
    int32_t PictureKind = -1;
    // With PictureKind at -1, Identical gives 0 and otherwise 2.
    int32_t GroupPictureKind() const override { return PictureKind >= 0 ? PictureKind : Identical ? 0 : 2; }
    float DpiScale() const override { return Scale; }
    int32_t Status = 2;
    int32_t ScanStatus() const override { return Status; }
    bool IsWaitPanelShown() const override { return WaitPanel; }
    bool IsShowHintChecked() const override { return ShowHint; }
    bool CellHint = true;
    bool IsCellHintChecked() const override { return CellHint; }
    void ScheduleFirstResultsTip() override { ++Tips; }
    void StopSearchingAnimation() override { ++AnimationStops; }
    void ShowBusyWarning() override { ++BusyWarnings; }
    void HideMetadataGrid() override { ++MetadataHides; }
    bool ShowExif = false;
    bool IsShowExifChecked() const override { return ShowExif; }
    int32_t DateFormat = 0;
    int32_t DateFormatIndex() const override { return DateFormat; }
    TScanPageView* PageView = nullptr;
    TScanPageView* Page() const override { return PageView; }
    std::vector<TUngrouped> CollectUngrouped() const override
    {
        ++Collects;
        return Ungrouped;
    }
};

class GridFixture : public scanitemtest::ScanItemFixture {
protected:
    void SetUp() override
    {
        ScanItemFixture::SetUp();
        // Cleared here and again in TearDown, so a test that turns it on cannot carry it into the
        // next.
        gAutoHideEmptyGroups = false;
        model = std::make_unique<TScanGridModel>(host, 2);
    }
    void TearDown() override
    {
        // The model is destroyed before the groups it was handed.
        model.reset();
        groups.clear();
        gAutoHideEmptyGroups = false;
        ScanItemFixture::TearDown();
    }

    TScanItem* Item(uint64_t size, const QString& folder = QStringLiteral("/data"))
    {
        // Names use the count before the push, so files are f0, f1 and on, numbered across the
        // whole test.
        items.push_back(Make(folder, QStringLiteral("f%1.bin").arg(items.size()), size));
        return items.back().get();
    }

    // A group of the given sizes in `pool`; files named f<n> in order of making.
    TGroupItems* Group(FakePool& pool, std::initializer_list<uint64_t> sizes, int32_t type = kGroupFound)
    {
        // Each group points at its pool; the pools are fixture members declared before the groups,
        // so they outlive them.
        auto group = std::make_unique<TGroupItems>(&pool, nullptr, nullptr, type);
        for (uint64_t size : sizes)
            group->AddItem(Item(size));
        groups.push_back(std::move(group));
        return groups.back().get();
    }

    void Add(std::vector<TGroupItems*> list, int8_t kind = 1, std::vector<TScanItem*> joined = {})
    {
        TGroupsUpdate batch;
        batch.Init(kind);
        for (TGroupItems* group : list)
            batch.AddNewGroup(group);
        // joined is moved into the batch and is empty by default.
        batch.GroupedItems = std::move(joined);
        model->AddGroups(batch);
    }

    // The shown groups as their numbers, "0 1 2".
    QString Numbers() const
    {
        QStringList list;
        for (const TGroupItems* group : model->Groups())
            list << QString::number(group->GroupNo);
        return list.join(u' ');
    }

    // Gives write access to a file's group state, which tests use to mark files deleted, hidden or
    // failed.
    static TGroupItemState& State(TScanItem* item) { return *item->GroupState; }

    FakeHost host;
    FakePool exact{0};
    FakePool images{1};
    FakePool videos{2};
    FakePool audio{3};
    std::unique_ptr<TScanGridModel> model;
    std::vector<std::unique_ptr<TScanItem>> items;
    std::vector<std::unique_ptr<TGroupItems>> groups;
};

} // namespace scangridtest
