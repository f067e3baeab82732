#pragma once

// A comparison pool's surroundings for tests: a scan that records what its
// pools report and post, a disk list of the test's own, a minimal derived
// pool, and items made through the pool.

#include "model/ScanGroup.h"
#include "model/ScanGroupItemsUpdate.h"
#include "model/ScanGroupPoolScan.h"
#include "model/ScanItemTestSupport.h"
#include "platform/Messages.h"
#include "sysinfo/SysinfoDiskList.h"

#include <QCoreApplication>

#include <memory>
#include <mutex>
#include <vector>

namespace scangrouptest {

// The scan: records the status reports and every message posted to its
// message window.
class RecordingScan : public TGroupPoolScan {
public:
    struct Posted {
        uint32_t Message = 0;
        uintptr_t WParam = 0;
        intptr_t LParam = 0;
        std::unique_ptr<TGroupsUpdate> Update;
    };

    RecordingScan()
        : window_([this](uint32_t message, uintptr_t wParam, intptr_t lParam,
                         std::unique_ptr<platform::MessagePayload> payload) {
            PostedMessages.push_back({message, wParam, lParam, TakeGroupsUpdate(std::move(payload))});
        })
    {
    }

    std::recursive_mutex& Lock() override { return lock_; }
    void OnGroupPoolChangeStatus(int32_t status) override { Reported.push_back(status); }
    platform::WindowHandle Dispatcher() const override { return window_.handle(); }
    const TScanCriteria& Criteria() const override { return Crit; }
    int32_t NumMaxThread() const override { return MaxThreads; }
    uint32_t ItemDateType() const override { return 2; }
    int32_t HashAlgo() const override { return 4; }
    QString WpdShellPath(const QString&, const QString&) const override { return {}; }

    // Delivers what was posted so far.
    void Deliver() { QCoreApplication::sendPostedEvents(); }

    TScanCriteria Crit;
    int32_t MaxThreads = 8;
    std::vector<int32_t> Reported;
    std::vector<Posted> PostedMessages;

private:
    std::recursive_mutex lock_;
    platform::MessageTarget window_;
};

// The smallest pool that can exist: its operations only move the status.
class TestPool : public TGroupPool {
public:
    using TGroupPool::TGroupPool;
    void StartScan() override { Status = ssRun; }
    void Stop() override { Status = ssAborting; }
    bool Pause() override { return false; }
    bool Resume() override { return false; }
};

// Installs a disk list of the test's own for the object's life.
class ScopedDiskList {
public:
    ScopedDiskList()
        : saved_(DiskList)
    {
        DiskList = &list_;
    }
    ~ScopedDiskList() { DiskList = saved_; }
    ScopedDiskList(const ScopedDiskList&) = delete;
    ScopedDiskList& operator=(const ScopedDiskList&) = delete;

    // A device with one root and the same worker limit for every pool kind.
    TDevice& Add(int32_t kind, const QString& root, int32_t threads)
    {
        auto device = std::make_unique<TDevice>();
        device->Kind = kind;
        device->Roots = {root};
        device->ThreadsFiles = device->ThreadsImages = device->ThreadsVideos = device->ThreadsAudio = threads;
        list_.push_back(std::move(device));
        return *list_.back();
    }

private:
    TDiskList list_;
    TDiskList* saved_;
};

// Items for a pool, made on its work lists the way the identification does.
class PoolFixture : public scanitemtest::ScanItemFixture {
protected:
    // A pool of `kind` without work lists, for tests that add their own.
    std::unique_ptr<TestPool> MakePool(int8_t kind)
    {
        return std::make_unique<TestPool>(scan, kind);
    }

    TGroupPoolDevice& AddDevice(TGroupPool& pool, int32_t maxWorkers, const QString& name = QStringLiteral("d"))
    {
        pool.Devices.push_back(std::make_unique<TGroupPoolDevice>(name, pool, maxWorkers, false));
        return *pool.Devices.back();
    }

    TScanItem* AddItem(TGroupPool& pool, TGroupPoolDevice& device, uint64_t size, const QString& name = {})
    {
        const QString fileName = name.isEmpty() ? QStringLiteral("f%1.bin").arg(++serial_) : name;
        TFoundFile found = Found(QStringLiteral("/data"), fileName, size);
        return pool.AddItemToDevice(device, found, false);
    }

    RecordingScan scan;
    ScopedDiskList disks;

private:
    int serial_ = 0;
};

} // namespace scangrouptest
