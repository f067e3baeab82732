#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstdint>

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
};
inline constexpr int kScanSkipReasons = 6;

// The reason of an error code met opening or reading an item; `folder` for a
// folder's listing.
eScanSkip ScanSkipOfError(uint32_t code, bool folder);
// The reason as the end of a scan names it.
QString ScanSkipText(eScanSkip reason);

// A scan's count of items left out, by reason. Any thread.
class TScanSkips {
public:
    void Note(eScanSkip reason) { m_counts[size_t(reason)].fetch_add(1, std::memory_order_relaxed); }
    uint64_t Count(eScanSkip reason) const { return m_counts[size_t(reason)].load(std::memory_order_relaxed); }
    uint64_t Total() const;
    // One line per reason met, in the order of the reasons: "<text>: <count>".
    QStringList Lines() const;

private:
    std::array<std::atomic<uint64_t>, kScanSkipReasons> m_counts{};
};

class ExceptionEx;
class TScanItem;

// A failure met hashing or reading an item's file. When the file is gone, or
// the failure's code is one of the reasons above, the item is left out of
// the scan: logged with its path and reason (a vanished file at Info, as no
// error of the scan), counted in its scan's skips and marked not
// processable; true then. Any other failure stays the caller's: false.
bool SkipItemOnReadFailure(TScanItem& item, const ExceptionEx& failure);
