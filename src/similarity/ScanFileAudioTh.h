#pragma once

#include "similarity/ScanMediaBatchTh.h"

#include <cstdint>
#include <memory>

class TGroupPoolScan;
class TScanFileAudio;
struct TScanFileAudioWork;

// One worker of the similar-audio pool: the shared batch loop, with each
// comparable file's fingerprint and stream values brought up to date by the
// worker's own readers.
class TScanFileAudioTh : public TScanMediaBatchTh {
public:
    TScanFileAudioTh(int32_t threadIndex, TGroupPoolScan& scan, TScanFileAudio& pool);
    ~TScanFileAudioTh() override;

    TScanFileAudio* const Pool;
    TScanFileAudioWork& Work() { return *m_work; }

protected:
    void Prepare() override;
    void ProcessItem(TScanItem& item) override;
    std::unique_ptr<TGroupsUpdate> GroupItems() override;

private:
    std::unique_ptr<TScanFileAudioWork> m_work;
};
