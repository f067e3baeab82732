#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

// Why an item found by a scan was left out of it. Every such item is logged
// where it is met and counted here, so that the end of the scan says what
// the results do not cover.
enum class eScanSkip : int {
    FolderUnreadable, // a folder that could not be listed (permissions, I/O errors)
    FileUnreadable,   // a file that could not be read
    Vanished,         // removed between the walk and the hashing: no error of the scan
    PathTooLong,      // a path the system cannot open
    OpenFileLimit,    // out of descriptors (EMFILE, ENFILE)
    Changed,          // another size, time or file at the reading than at the walk
    DeviceBusy,       // a portable-device object the device would not give while busy
    // Met by the similar-media searches, which compare fingerprints only:
    AudioTooShort,    // too short, or too little audible sound, for an audio fingerprint
    PictureTooSmall,  // a picture with a side below what its fingerprint samples
    Undecodable,      // a picture, video or sound that does not decode
    // Archive entries that could not be extracted for a reading:
    ArchiveNoSpace,     // too large for what the cache's disk has free
    ArchiveUnsafeName,  // a path that could lead outside the extraction folder
    ArchiveEncrypted,   // it needs a password
    ArchiveDamaged,     // its data is damaged
    ArchiveUnextracted, // any other failure of the extraction
    // New reasons go before ArchiveUnextracted: the count below ends at it.
};
inline constexpr int kScanSkipReasons = int(eScanSkip::ArchiveUnextracted) + 1;

// The reason of an error code met opening or reading an item; `folder` for a
// folder's listing.
eScanSkip ScanSkipOfError(uint32_t code, bool folder);
// The reason as the end of a scan names it.
QString ScanSkipText(eScanSkip reason);

class TScanItem;

// A scan's count of items left out, by reason. Any thread.
class TScanSkips {
public:
    void Note(eScanSkip reason) { m_counts[size_t(reason)].fetch_add(1, std::memory_order_relaxed); }
    uint64_t Count(eScanSkip reason) const { return m_counts[size_t(reason)].load(std::memory_order_relaxed); }
    uint64_t Total() const;
    // One line per reason met, in the order of the reasons: "<text>: <count>".
    QStringList Lines() const;

    // The files a similar-media search found but could not compare, which
    // the unique-files view lists; they live as long as their pool's items.
    void NoteUncompared(TScanItem& item, eScanSkip reason);
    std::vector<TScanItem*> Uncompared() const;

private:
    std::array<std::atomic<uint64_t>, kScanSkipReasons> m_counts{};
    mutable std::mutex m_uncomparedLock;
    std::vector<TScanItem*> m_uncompared;
};

class ExceptionEx;

// A failure met hashing or reading an item's file. When the file is gone, or
// the failure's code is one of the reasons above, the item is left out of
// the scan: logged with its path and reason (a vanished file at Info, as no
// error of the scan), counted in its scan's skips and marked not
// processable; true then. Any other failure stays the caller's: false.
bool SkipItemOnReadFailure(TScanItem& item, const ExceptionEx& failure);

// A file of which a similar-media search could make no fingerprint: it
// stays out of the comparison, but it is logged with its path and reason,
// counted in its scan's skips and listed among the unique files.
void LeaveItemUncompared(TScanItem& item, eScanSkip reason);
// Why a file refused by an earlier search (its row keeps "no fingerprint")
// is not compared in this one, for a pool of `kind` (eScanKind): audio
// whose stream values were kept was decoded and found too short, a picture
// whose kept sides are below what the fingerprint needs is too small;
// anything else did not decode.
eScanSkip UncomparedReasonOfRow(const TScanItem& item, int32_t kind);
