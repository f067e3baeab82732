#pragma once

#include "similarity/ScanMediaTh.h"

#include <cstdint>
#include <memory>

class TGroupPoolScan;
class TScanFileAudio;
class TScanItem;
struct TScanFileAudioWork;

// One worker of the similar-audio pool: brings each file's fingerprint and
// stream values up to date with its own readers, kept for all its files.
class TScanFileAudioTh : public TScanMediaTh {
public:
    TScanFileAudioTh(int32_t threadIndex, TGroupPoolScan& scan, TScanFileAudio& pool);
    ~TScanFileAudioTh() override;

    TScanFileAudio* const Pool;

protected:
    void PrepareThread() override;
    // With content comparison the fingerprint and stream values, else the
    // stream values when a criterion needs them; then the cache row and the
    // metadata the criteria need.
    void UpdateItem(TScanItem& item) override;

private:
    std::unique_ptr<TScanFileAudioWork> m_work;
};
