/*
 * Lets the identification benchmarks run their threads against one object that is both the pool
 * scan and the preparation scan, so the pools and the identification share its lock, criteria and
 * parameters. Its four pools are idle ones built in the constructor, and devices stays null until
 * a caller sets it. CountFilesWalked gives the plain folder walk to compare with.
 */
#pragma once

// The scan that the identification benchmarks run their threads for: the
// pools and the identification see one object, with idle pools of their
// own; and the bare folder walk they compare with.

#include "engine/PrepareGroupPoolScan.h"
#include "engine/ScanEngineDoubles.h"
#include "engine/ScanParams.h"
#include "model/ScanGroup.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanGroupPoolScan.h"
#include "platform/DirWalker.h"

#include <array>
#include <memory>
#include <mutex>

class BenchIdentificationScan : public TGroupPoolScan, public TPrepareGroupPoolScan {
public:
    BenchIdentificationScan()
    {
        // One pool for each kind from 0 to 3; Pool indexes this array directly, so it expects an
        // index in that range.
        for (int8_t kind = 0; kind < 4; ++kind)
            pools[size_t(kind)] = std::make_unique<enginedoubles::IdlePool>(*this, kind);
    }

    std::recursive_mutex& Lock() override { return lock_; }
    void OnGroupPoolChangeStatus(int32_t) override {}
    platform::WindowHandle Dispatcher() const override { return 0; }
    const TScanCriteria& Criteria() const override { return criteria_; }
    int32_t NumMaxThread() const override { return 0; }
    uint32_t ItemDateType() const override { return 2; }
    int32_t HashAlgo() const override { return 4; }
    QString WpdShellPath(const QString&, const QString&) const override { return {}; }

    const ScanParams& Params() const override { return params_; }
    TGroupPool& Pool(int32_t index) override { return *pools[size_t(index)]; }
    const QStringList& SearchFiles() const override { return search_; }
    TCrashFiles* CrashFiles() const override { return nullptr; }
    platform::VisitedFolders& VisitedFolders() override { return visited_; }
    TPrepareGroupPoolWpd* Wpd() override { return devices; }

    std::array<std::unique_ptr<TGroupPool>, 4> pools;
    TPrepareGroupPoolWpd* devices = nullptr;

private:
    std::recursive_mutex lock_;
    TScanCriteria criteria_;
    ScanParams params_;
    QStringList search_;
    platform::VisitedFolders visited_;
};

// The regular files below `root`, by the bare folder walk.
inline int64_t CountFilesWalked(const QString& root)
{
    int64_t files = 0;
    platform::DirWalker walker(root, platform::DirWalker::RootLink::Follow);
    for (;;) {
        const platform::DirWalker::Event event = walker.next();
        if (event == platform::DirWalker::Event::End)
            break;
        // Only Entry events are looked at; any other event before End is skipped.
        if (event != platform::DirWalker::Event::Entry)
            continue;
        // Folders are entered rather than counted, so files at every depth below root are reached;
        // among the other entries only regular files are counted.
        if (walker.isFolder())
            walker.enter();
        else if (walker.facts().isRegular)
            ++files;
    }
    return files;
}
