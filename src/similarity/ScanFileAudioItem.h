#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <memory_resource>

class TAudioInfoData;
class TCrashFiles;
class TScanItem;
struct sAudioStreamInfo;

// What one similar-audio worker owns to bring an audio item up to date: its
// readers, each with a fingerprint builder for the file it reads, and what
// it borrows from its pool. Kept apart from the thread so that the item
// processing runs (and is tested) without a pool. One thread at a time.
struct TScanFileAudioWork {
    // `heap` holds the items' fingerprint buffers, shared by the pool's
    // workers; `terminated` is the worker's stop flag, never null.
    TScanFileAudioWork(std::pmr::memory_resource* heap, const std::atomic<bool>* terminated);
    ~TScanFileAudioWork();
    TScanFileAudioWork(const TScanFileAudioWork&) = delete;
    TScanFileAudioWork& operator=(const TScanFileAudioWork&) = delete;

    // Makes the readers on the worker's own thread.
    void CreateReader();

    std::pmr::memory_resource* Heap;
    const std::atomic<bool>* Terminated;
    // Marks the file in work while it is decoded; null marks nothing.
    TCrashFiles* CrashFiles = nullptr;
    // Null until CreateReader; a file then fails like an unreadable one.
    std::unique_ptr<TAudioInfoData> Reader;
    // Files decoded by this work (not read from the cache or copied).
    int32_t Decoded = 0;
    // Files given a fingerprint by this work: decoded, or taken from a file
    // of the same bytes (not those read from the cache, nor refusals).
    int32_t Fingerprinted = 0;

    bool IsTerminated() const { return Terminated->load(std::memory_order_acquire); }
};

namespace ScanFileAudio {

// Brings a comparable audio item up to date: its 24 fingerprint words and
// stream values from its cache row, else from the row of a file with the
// same content (files below RecopyAudio are hashed for that), else by
// decoding the file. An item whose row holds its words is read without
// taking the row; otherwise the row is held by this thread and given back on
// every exit. A user Stop leaves the row as it was, quietly. Failures leave
// as ExceptionEx.
void RetrieveData(TScanFileAudioWork& work, TScanItem& item);

// Decodes the item into its fingerprint and stores the outcome in the item
// and its row, which the caller holds: the words and the stream values for
// a fingerprint; "no fingerprint" (process state 1) with the stream values
// for a stream too short or too quiet; "no fingerprint" alone when the
// reader failed, so that no zero is kept as a known value.
void CalculateHash(TScanFileAudioWork& work, TScanItem& item);

} // namespace ScanFileAudio
