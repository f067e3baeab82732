#pragma once

#include "model/ScanItemCopySources.h"
#include "platform/ArchiveTool.h"

#include <QString>

// The archive tool serving the scan items' local copies: each extraction
// opens the archive anew (TZip) and waits for a slot of the extraction
// limit, so any number of scan threads may call at once.
class TZipAnalysisCopies final : public TArchiveExtractor {
public:
    explicit TZipAnalysisCopies(const QString& toolPath = platform::archiveToolPath());

    // A regular file not older than the archive (IsLocalCopyCurrent).
    bool IsCopyCurrent(const QString& copyPath, const QString& archivePath) override;
    // TZip::ExtractTo: entry paths that could leave the folder are refused.
    // The entry's own failures answer their eArchiveEntryRefusal.
    int32_t ExtractTo(const QString& archivePath, const QString& entryPath, const QString& folder,
                      uint64_t statedSize, const std::atomic<bool>* abort) override;

private:
    QString m_toolPath;
};

// The process-wide instance over the installed tool, for start-up to hand
// to gArchiveExtractor.
TArchiveExtractor* ZipAnalysisCopies();
