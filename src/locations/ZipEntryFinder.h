#pragma once

#include "model/ScanItemCopySources.h"
#include "platform/ArchiveTool.h"

#include <QString>

// The archive tool serving the existence and change tests of archive
// entries: each lookup lists the archive anew (TZip), so any number of
// threads may call at once.
class TZipEntryFinder final : public TArchiveEntryFinder {
public:
    explicit TZipEntryFinder(const QString& toolPath = platform::archiveToolPath());

    // TZip::List, then TZip::FindItem.
    TArchiveEntryLookup FindEntry(const QString& archivePath, const QString& entryPath) override;

private:
    QString m_toolPath;
};

// The process-wide instance over the installed tool, for start-up to hand
// to gArchiveEntryFinder.
TArchiveEntryFinder* ZipEntryFinder();
