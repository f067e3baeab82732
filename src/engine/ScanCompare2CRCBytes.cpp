/*
 * Compares the files of two scan items byte for byte, as they are on disk now. CompareItemBytes
 * picks the path to read for each item, checks that both files exist and have equal sizes, then
 * maps both read-only and has CompareOpenFiles walk them window by window. ConfirmGroupBytes runs
 * that comparison from a group's first item against each other item, and clears the group's
 * byte-check mark only when every pair matches. A missing or unreadable file is logged with both
 * items and reported as Failed; it is not raised.
 */
#include "engine/ScanCompare2CRCBytes.h"

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "foundation/MemoryMappedFile.h"
#include "model/ScanGroupItems.h"
#include "model/ScanItem.h"
#include "model/ScanItemLocalCopy.h"
#include "platform/FileFacts.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kWindowUnits = 16;

bool Stopped(const TCancelFlag* stop)
{
    // A relaxed load is enough, because the flag guards no data and only has to be seen
    // eventually.
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

QString PathToRead(TScanItem& item, const TCancelFlag* stop)
{
    // A link is compared by the file it points to. Any other item is read at the path that
    // CacheFile4Analysis gives for it.
    return item.Link() ? item.Link()->TargetPath : CacheFile4Analysis(item, true, stop);
}

void LogFailure(const TScanItem& a, const TScanItem& b, const QString& message, int32_t errorCode)
{
    ZT_LOG_AT(QStringLiteral("ScanCompare2CRC"), QStringLiteral("CompareItemBytes"), message, LOG_WARNING,
              a.GetLogText(2) + QStringLiteral("\r\n") + b.GetLogText(2), errorCode);
}

TByteCompare CompareOpenFiles(TMemoryMappedFile& a, TMemoryMappedFile& b, const TCancelFlag* stop)
{
    const uint64_t size = a.MapSize();
    // The mapped sizes are checked again, since a file can change between reading its facts and
    // opening it.
    if (size != b.MapSize())
        return TByteCompare::Different;
    for (uint64_t offset = 0; offset < size;) {
        const TMappedWindow wa = a.Map(offset);
        const TMappedWindow wb = b.Map(offset);
        // The two maps may return different amounts. For example, with 64 KiB available in a and
        // 48 KiB in b, 48 KiB is compared, and the next pass maps both at offset 48 KiB.
        const uint64_t length = std::min(wa.Available, wb.Available);
        // A null or empty window would never advance the offset, so it ends the walk as Different.
        if (wa.pData == nullptr || wb.pData == nullptr || length == 0)
            return TByteCompare::Different;
        if (std::memcmp(wa.pData, wb.pData, size_t(length)) != 0)
            return TByteCompare::Different;
        offset += length;
        // The stop flag is tested once per window, so a stop takes effect after at most one more
        // memcmp.
        if (Stopped(stop))
            return TByteCompare::Stopped;
    }
    return TByteCompare::Identical;
}

} // namespace

TByteCompare CompareItemBytes(TScanItem& a, TScanItem& b, const TCancelFlag* stop)
{
    try {
        const QString pathA = PathToRead(a, stop);
        const QString pathB = PathToRead(b, stop);
        platform::FileFacts factsA;
        platform::FileFacts factsB;
        if (const uint32_t error = platform::readFileFacts(pathA, factsA, true); error != 0) {
            LogFailure(a, b, QStringLiteral("File to compare not found!"), int32_t(error));
            return TByteCompare::Failed;
        }
        if (const uint32_t error = platform::readFileFacts(pathB, factsB, true); error != 0) {
            LogFailure(a, b, QStringLiteral("File to compare not found!"), int32_t(error));
            return TByteCompare::Failed;
        }
        // Files of different sizes are reported as Different without being opened.
        if (factsA.size != factsB.size)
            return TByteCompare::Different;
        // The reader refuses empty files; two of them are alike.
        if (factsA.size == 0)
            return TByteCompare::Identical;
        TMemoryMappedFile fileA;
        TMemoryMappedFile fileB;
        fileA.Open(pathA, TMappedAccess::ReadOnly, 0, kWindowUnits);
        fileB.Open(pathB, TMappedAccess::ReadOnly, 0, kWindowUnits);
        return CompareOpenFiles(fileA, fileB, stop);
    } catch (const ExceptionEx& e) {
        // Any ExceptionEx raised in the block is logged with both items and ends as Failed.
        LogFailure(a, b, e.Message, e.ErrorCode);
        return TByteCompare::Failed;
    }
}

TByteCompare ConfirmGroupBytes(TGroupItems& group, const TCancelFlag* stop)
{
    const std::vector<TScanItem*>& items = group.Items();
    // Item 0 is the master. A group with zero or one item skips the loop, has its mark cleared and
    // answers Identical.
    for (size_t i = 1; i < items.size(); ++i) {
        const TByteCompare result = CompareItemBytes(*items[0], *items[i], stop);
        if (result != TByteCompare::Identical)
            return result;
    }
    group.bNeedsByteCheck = false;
    return TByteCompare::Identical;
}
