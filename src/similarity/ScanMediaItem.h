#pragma once

#include "settings/SettingsLimits.h"

#include <QString>

#include <atomic>
#include <cstdint>

class TCrashFiles;
class TScanItem;

// What the item processing of the similar-media pools shares.
namespace ScanMediaItem {

// The flag of the ExceptionEx a picture raises when it decodes but has a
// side too short for its fingerprint. The log writes message, detail and
// code, never the flag: the record reads as any other size failure.
inline constexpr int32_t kPictureTooSmallFlag = 1;

// Raises the exception being handled as an ExceptionEx of `function`: one
// unchanged, any other with its message or `unknownMessage`. Call only from
// a catch block.
[[noreturn]] void RethrowAsExceptionEx(const QString& function, const QString& unknownMessage);

// A file whose decoding ended in the exception being handled: left out of
// the scan as gone when it vanished meanwhile, as too small when the
// exception says so, else as not decodable (its row keeps "no
// fingerprint"). Call only from a catch block, never after a Stop.
void LeaveUndecodedItemOut(TScanItem& item);

// The file's mark in the crash bookkeeping while it is decoded. A file that
// brings the program down stays marked; every exit the program survives
// removes the mark.
class TProcessingMark {
public:
    TProcessingMark(TCrashFiles* crashFiles, QString text);
    ~TProcessingMark() { Remove(); }
    TProcessingMark(const TProcessingMark&) = delete;
    TProcessingMark& operator=(const TProcessingMark&) = delete;

    void Remove() noexcept;

private:
    TCrashFiles* crashFiles_;
    QString text_;
};

enum class TSameContent { NotFound, Copied, Stopped };

// Copies into `item` the cache row of an analysed file with the same
// content, as the settings of `kind` allow; a small file hashes its bytes
// first, and a Stop meanwhile ends the look-up. Needs the item's row.
TSameContent CopySameContentRow(TMediaKind kind, TScanItem& item, const std::atomic<bool>* terminated);

} // namespace ScanMediaItem
