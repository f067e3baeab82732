/*
 * Serves file identification by mapping extensions to archive kinds and converting TZip's listing
 * into archive entries. The caller's stop function reaches the tool's runs through a local
 * observer.
 */
#include "locations/ZipIdentificationListing.h"

#include "locations/Zip.h"
#include "locations/ZipArchiveKind.h"
#include "locations/ZipRunObserver.h"
#include "locations/ZipRunner.h"

namespace {

// Lends the identification thread's termination to the tool's runs; failures
// are logged by the archive layer already.
class StopObserver final : public ZipRunObserver {
public:
    explicit StopObserver(const std::function<bool()>& stop)
        : m_stop(stop)
    {
    }
    // An empty stop function never asks the runs to stop.
    bool StopRequested() override { return m_stop && m_stop(); }
    void ToolRunning(const QString&, int64_t) override {}
    void RunFailed(const QString&, int32_t, const QString&) override {}

private:
    // Holds a reference to the caller's function; this is enough because the observer lives only
    // within one List call.
    const std::function<bool()>& m_stop;
};

} // namespace

TZipIdentificationListing::TZipIdentificationListing(const QString& toolPath)
    : m_toolPath(toolPath)
{
}

int32_t TZipIdentificationListing::ArchiveKind(const QString& path) const
{
    return GetArchiveKind(path);
}

std::vector<TArchiveEntry> TZipIdentificationListing::List(const QString& archivePath,
                                                           const std::function<bool()>& stop)
{
    StopObserver observer(stop);
    TZip zip(archivePath, &observer, m_toolPath);
    std::vector<TArchiveEntry> entries;
    // Failure returns an empty vector, the same answer as an archive that holds only folders.
    if (zip.List(kZipCaptureFile) != kZipOk)
        return entries;
    const int32_t count = zip.GetItemCount();
    entries.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        // Never null here, because i stays below the item count.
        const TZipItem* item = zip.GetItem(i);
        // The size parsed from the listing is a non-negative decimal, so the conversion to
        // uint64_t keeps its value.
        entries.push_back(TArchiveEntry{item->LastWriteTime, uint64_t(item->Size), item->Folder, item->FileName});
    }
    return entries;
}

TArchiveLister* ZipIdentificationListing()
{
    // Made on first call; C++ initialises a function-local static only once, even when several
    // threads call at the same time.
    static TZipIdentificationListing instance;
    return &instance;
}
