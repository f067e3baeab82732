/*
 * Adapts TZip to the local-copy extractor interface. Each ExtractTo call builds a TZip for its own
 * archive and passes the caller's optional abort flag to it through a local observer. It then maps
 * TZip's low-space, encryption and damage codes to entry refusal codes. The freshness test goes
 * straight to IsLocalCopyCurrent.
 */
#include "locations/ZipAnalysisCopies.h"

#include "locations/Zip.h"
#include "locations/ZipEntryPath.h"
#include "locations/ZipLocalCopy.h"
#include "locations/ZipRunObserver.h"

#include <optional>

namespace {

// Lends the reader's abort flag to the tool's runs; failures are logged by
// the archive layer and by the caller already.
class AbortFlagObserver final : public ZipRunObserver {
public:
    explicit AbortFlagObserver(const std::atomic<bool>& abort)
        : m_abort(abort)
    {
    }
    bool StopRequested() override { return m_abort.load(std::memory_order_relaxed); }
    void ToolRunning(const QString&, int64_t) override {}
    void RunFailed(const QString&, int32_t, const QString&) override {}

private:
    const std::atomic<bool>& m_abort;
};

} // namespace

TZipAnalysisCopies::TZipAnalysisCopies(const QString& toolPath)
    : m_toolPath(toolPath)
{
}

bool TZipAnalysisCopies::IsCopyCurrent(const QString& copyPath, const QString& archivePath)
{
    return IsLocalCopyCurrent(copyPath, archivePath);
}

int32_t TZipAnalysisCopies::ExtractTo(const QString& archivePath, const QString& entryPath, const QString& folder,
                                      uint64_t statedSize, const std::atomic<bool>* abort)
{
    // Refused here, before any run starts, so the caller gets kEntryUnsafeName rather than TZip's
    // general kZipFailed.
    if (!IsInnerPathSafe(entryPath))
        return kEntryUnsafeName;
    // Declared before zip, so the observer outlives the TZip that points to it; with no abort flag
    // the runs get no observer.
    std::optional<AbortFlagObserver> observer;
    if (abort)
        observer.emplace(*abort);
    TZip zip(archivePath, observer ? &*observer : nullptr, m_toolPath);
    // Only these three codes are mapped; kZipOk, tool exit codes and the other ZipRunner codes
    // pass through unchanged.
    switch (const int32_t result = zip.ExtractTo(entryPath, folder, statedSize)) {
    case kZipLowSpace:
        return kEntryNoSpace;
    case kZipEncrypted:
        return kEntryEncrypted;
    case kZipDamaged:
        return kEntryDamaged;
    default:
        return result;
    }
}

TArchiveExtractor* ZipAnalysisCopies()
{
    static TZipAnalysisCopies instance;
    return &instance;
}
