/*
 * Answers whether an archive holds an entry, and its write time, by listing the archive afresh on
 * each call.
 */
#include "locations/ZipEntryFinder.h"

#include "locations/Zip.h"
#include "locations/ZipRunner.h"

TZipEntryFinder::TZipEntryFinder(const QString& toolPath)
    : m_toolPath(toolPath)
{
}

TArchiveEntryLookup TZipEntryFinder::FindEntry(const QString& archivePath, const QString& entryPath)
{
    TZip zip(archivePath, nullptr, m_toolPath);
    TArchiveEntryLookup lookup;
    // A failed listing returns the lookup as default-constructed, the same as an entry that is not
    // there.
    if (zip.List(kZipCaptureFile) != kZipOk)
        return lookup;
    if (const TZipItem* item = zip.FindItem(entryPath)) {
        lookup.Found = true;
        lookup.LastWriteTime = item->LastWriteTime;
    }
    return lookup;
}

TArchiveEntryFinder* ZipEntryFinder()
{
    static TZipEntryFinder instance;
    return &instance;
}
