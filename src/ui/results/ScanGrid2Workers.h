#pragma once

// The grid's information and metadata threads. The information thread loads
// a file's media information for the larger cells; the metadata thread reads
// a file's metadata record for the properties list, and the information too
// when it is missing. Neither calls the grid: each finished job posts the
// grid's message, and the grid reads what the job wrote on the main thread.
//
// What the threads share with the main thread without a lock is published:
// the record is stored in the file's group state only once complete, and the
// file's media fields are claimed by the main thread before a job may load
// them and released by the worker once it is done with them (InfoLoad).

#include "foundation/ThreadPause.h"
#include "platform/Messages.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class TAVcodec;
class TAudioInfoData;
class TScanItem;
struct MediaInfoRecord;

// One request of either thread.
struct TItemJob {
    TScanItem* Item = nullptr;
    platform::WindowHandle Window{};
    // The file's path as the main thread knew it when queueing, so that a
    // rename meanwhile is no race; empty for archive entries and device
    // objects, which the thread copies out first.
    QString Path;
};

// Loads the media information of the files the main thread claimed for a
// worker: once per file, whichever thread comes first, never by both at
// once. Shared by the two threads of a grid.
class TItemInfoLoader {
public:
    // `path`: the job's copy of the item's path (TItemJob::Path).
    using TLoad = std::function<void(TScanItem& item, const QString& path, TAVcodec* avcodec,
                                     TAudioInfoData* audioInfo, const std::atomic<bool>* abort)>;
    TItemInfoLoader();

    // The reader; the item's own LoadInfo unless a test or bench puts its own.
    TLoad Load;

    // Loads the item's information if it is claimed and not yet loaded, then
    // marks it loaded, also when the reader threw (the exception goes on).
    void LoadOnce(TScanItem& item, const QString& path, TAVcodec* avcodec, TAudioInfoData* audioInfo,
                  const std::atomic<bool>* abort);

private:
    std::mutex& LockOf(const TScanItem* item);
    std::array<std::mutex, 31> m_locks;
};

// Whether the main thread may read the item's media fields now: no worker
// holds a claim on them.
bool ItemInfoReadable(const TScanItem& item);
// Claims the item's media fields for a worker's job when no worker has had
// them yet; true when this call made the claim (undone by ReleaseItemInfo
// when the job is refused).
bool ClaimItemInfo(TScanItem& item);
void ReleaseItemInfo(TScanItem& item);

// The common part of the two threads: the queue of TItemJob, last in first
// out, the registration with the cache tables and the start hook.
class TStackExtractItemTh : public TStackTh {
public:
    // Run once when the worker starts; false refuses every push from then on.
    std::function<bool()> StartHook;
    // Set once the thread is told to stop; readers given it stop early.
    const std::atomic<bool>* AbortFlag() const { return &m_abort; }
    // Jobs taken in and refused so far, for the benchmarks.
    int64_t JobsAccepted() const { return m_accepted.load(); }
    int64_t JobsRefused() const { return m_refused.load(); }

protected:
    TStackExtractItemTh(int32_t capacity, std::shared_ptr<TItemInfoLoader> loader);

    // Queues at the front: TStackTh's push answers; a refused job is freed.
    int32_t PushJob(TScanItem* item, platform::WindowHandle window);
    // The file a reader opens.
    QString JobPath(const TItemJob& job);

    void FreeItem(void* job) override;
    int32_t InitThread() override;
    void BeginExecute() override;
    void EndExecute() override;
    void TerminatedSet() override;

    const std::shared_ptr<TItemInfoLoader> m_loader;
    // Set with the terminated flag: the readers stop at it.
    std::atomic<bool> m_abort{false};

private:
    bool m_registered = false;
    std::atomic<int64_t> m_accepted{0};
    std::atomic<int64_t> m_refused{0};
};

class TStackExtractInfoTh : public TStackExtractItemTh {
public:
    static constexpr int32_t kCapacity = 40;

    explicit TStackExtractInfoTh(std::shared_ptr<TItemInfoLoader> loader);
    ~TStackExtractInfoTh() override;

    // True when refused (queue full, or the thread not started); the file's
    // information-job flag is set when accepted.
    bool PushItem(TScanItem* item, platform::WindowHandle window);

protected:
    void ProcessItem(void* job) override;

private:
    // Made on first use: a missing FFmpeg then fails only the jobs.
    std::unique_ptr<TAVcodec> m_codec;
    std::unique_ptr<TAudioInfoData> m_audioInfo;
};

class TStackExtractSGExifTh : public TStackExtractItemTh {
public:
    static constexpr int32_t kCapacity = 1;

    explicit TStackExtractSGExifTh(std::shared_ptr<TItemInfoLoader> loader);
    ~TStackExtractSGExifTh() override;

    // True when refused.
    bool PushItem(TScanItem* item, platform::WindowHandle window);

    // Fills the record for the card kind's mask; RetreiveInfo unless a test
    // or bench puts its own.
    std::function<void(MediaInfoRecord& record, TScanItem& item, const QString& path, uint32_t mask)> Retrieve;

protected:
    void ProcessItem(void* job) override;
};

// The fields the metadata thread asks for, by card kind (1 image, 2 video,
// 3 audio); other kinds ask for none.
inline constexpr std::array<uint32_t, 4> MetadataRequestMasks = {0, 0x63801F00u, 0x02000300u, 0x080FC000u};
