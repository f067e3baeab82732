#pragma once

#include <QString>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

// One copy of each distinct text, handed out as a stable pointer, so that
// hundreds of thousands of scan items can share their folder and file names.
// Texts compare exactly (UTF-16 code units, case-sensitive). A pooled text
// never changes and stays valid until the pool is emptied, which happens only
// once no scan is open: the list of open scans reports each scan it adds and
// removes, and the removal of the last one empties the pool.
class TStringsBank {
public:
    // threadSafe: GetShared may then be called from any number of threads.
    explicit TStringsBank(bool threadSafe);
    ~TStringsBank();
    TStringsBank(const TStringsBank&) = delete;
    TStringsBank& operator=(const TStringsBank&) = delete;

    // The pooled text equal to `text`; its buffer is the pool's own, never
    // shared with the caller's text.
    const QString* GetShared(const QString& text);

    // Frees every pooled text. Refused (with a Warning, answer false) while a
    // scan is open, since its items still point into the pool.
    bool Clear();

    // Called by the list of open scans when it adds a scan.
    void ScanOpened();
    // Called by the list of open scans once a removed scan and its items are
    // gone; the last one empties the pool. Answers whether the pool was emptied.
    bool ScanClosed();
    int32_t OpenScans() const;

    // Number of distinct texts held.
    int64_t Count() const;

private:
    struct Shard;
    void ClearAll();

    const bool ThreadSafe;
    const size_t HashSeed;
    std::unique_ptr<Shard[]> Shards;
    std::atomic<int32_t> OpenScanCount{0};
};

// The process-wide pool: made thread-safe by the start-up sequence, freed at
// shutdown once the last scan is gone; null outside that span.
extern TStringsBank* gStringsBank;
