#pragma once

#include "decode/AudioHash.h"

#include <atomic>
#include <memory>

class TAVcodec;
class TMMF;
class TScanItem;
class TWindowsMediaFormat;
struct sAudioStreamInfo;

// One thread's audio readers: the Windows Media and Media Foundation
// readers for the files whose kind card names them for hashing, the FFmpeg
// wrapper for every other file. A reader that could not be made is absent,
// and a file that needs it fails like an unreadable one.
class TAudioInfoData {
public:
    // `abort` is the thread's terminate flag; `factory` makes the
    // fingerprint builders of the sample reads.
    explicit TAudioInfoData(const std::atomic<bool>* abort, TAudioHashFactory factory = {});
    virtual ~TAudioInfoData();
    TAudioInfoData(const TAudioInfoData&) = delete;
    TAudioInfoData& operator=(const TAudioInfoData&) = delete;

    // The stream properties of the item's file through its reader, with
    // `infoOnly` alone, else with its fingerprint too (the status tells how
    // that went). Failures leave by ExceptionEx or as status 99.
    virtual void Process(sAudioStreamInfo& info, TScanItem& item, bool infoOnly);

    std::unique_ptr<TWindowsMediaFormat> WindowsMediaFormat;
    std::unique_ptr<TMMF> MediaFoundation;
    std::unique_ptr<TAVcodec> Avcodec;
};

// Reads the item's stream properties through `holder` and keeps them in the
// item and its cache row. A stream no reader could describe throws and
// stores nothing: zeros are never kept as known values.
void StoreAudioStreamInfo(TScanItem& item, TAudioInfoData& holder);

namespace AudioInfoData {
// StoreAudioStreamInfo once per file: an item whose row knows its
// properties is taken as it is; otherwise the row is held while they are
// read, so that a second thread on the same file waits and then finds them.
// A failure marks the item's information failed and leaves as ExceptionEx.
void RetrieveInfo(TScanItem& item, TAudioInfoData& holder);
} // namespace AudioInfoData
