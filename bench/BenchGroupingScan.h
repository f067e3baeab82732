/*
 * Gives the grouping benchmarks a scan that keeps its own copy of the criteria and a recursive
 * lock, ignores status changes and answers every other query with a fixed value.
 */
#pragma once

// The scan behind a grouping benchmark: its criteria and a lock, nothing to
// report to.

#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupPoolScan.h"

#include <mutex>

class BenchGroupingScan : public TGroupPoolScan {
public:
    explicit BenchGroupingScan(const TScanCriteria& criteria)
        : criteria_(criteria)
    {
    }
    std::recursive_mutex& Lock() override { return lock_; }
    void OnGroupPoolChangeStatus(int32_t) override {}
    platform::WindowHandle Dispatcher() const override { return 0; }
    const TScanCriteria& Criteria() const override { return criteria_; }
    int32_t NumMaxThread() const override { return 1; }
    uint32_t ItemDateType() const override { return 2; }
    int32_t HashAlgo() const override { return 4; }
    QString WpdShellPath(const QString&, const QString&) const override { return {}; }

private:
    // A copy, so the caller's criteria may go away once the scan is built.
    TScanCriteria criteria_;
    std::recursive_mutex lock_;
};
