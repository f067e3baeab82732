#pragma once

// Scan items of files on disk for the benchmarks, without a scan around
// them: a device work list of one pool kind with the default answers, a
// pool that hides nothing, and an item with its find data kept beside it.

#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupItems.h"
#include "model/ScanItem.h"
#include "model/ScanItemDevice.h"
#include "model/ScanItemFoundFile.h"

#include <QFileInfo>
#include <QString>

#include <memory>

class BenchDevice : public TScanItemDevice {
public:
    explicit BenchDevice(int8_t kind)
        : kind_(kind)
    {
    }
    int8_t PoolKind() const override { return kind_; }
    std::pmr::memory_resource* PoolHeap() const override { return nullptr; }
    const TScanCriteria& Criteria() const override { return criteria_; }
    uint32_t ItemDateType() const override { return 2; }
    int32_t HashAlgo() const override { return 4; }
    bool IsRemovableOrRemote() const override { return false; }
    QString WpdShellPath(const QString&, const QString&) const override { return {}; }

private:
    int8_t kind_;
    TScanCriteria criteria_;
};

// A comparison pool of one kind that hides no group.
class BenchPool : public TGroupItemsPool {
public:
    explicit BenchPool(int8_t kind)
        : kind_(kind)
    {
    }
    int8_t PoolKind() const override { return kind_; }
    bool IsGroupHidden(const TGroupItems&) const override { return false; }

private:
    int8_t kind_;
};

struct BenchItem {
    WIN32_FIND_DATAW findData;
    std::unique_ptr<TScanItem> scanItem;
};

// The item of the file at `path`, with its sub-hash holder made.
inline std::unique_ptr<BenchItem> MakeBenchItem(BenchDevice& device, const QString& path)
{
    auto item = std::make_unique<BenchItem>();
    const QFileInfo file(path);
    item->findData = WIN32_FIND_DATAW();
    item->findData.cFileName = file.fileName();
    item->findData.nFileSizeHigh = uint32_t(uint64_t(file.size()) >> 32);
    item->findData.nFileSizeLow = uint32_t(file.size());
    TFoundFile found;
    found.Folder = file.absolutePath();
    found.FindData = &item->findData;
    found.Size = uint64_t(file.size());
    item->scanItem = std::make_unique<TScanItem>(device, found, false);
    item->scanItem->CreateSubHash();
    return item;
}
