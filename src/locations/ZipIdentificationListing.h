#pragma once

#include "engine/PrepareGroupPoolArchives.h"
#include "platform/ArchiveTool.h"

#include <QString>

// The archive tool serving the file identification: archive kinds by
// extension (GetArchiveKind), listings through TZip, each call with an
// archive of its own, so any number of identification threads may call at
// once.
class TZipIdentificationListing final : public TArchiveLister {
public:
    explicit TZipIdentificationListing(const QString& toolPath = platform::archiveToolPath());

    int32_t ArchiveKind(const QString& path) const override;
    // The file entries of TZip::List; none when the archive cannot be listed.
    std::vector<TArchiveEntry> List(const QString& archivePath, const std::function<bool()>& stop) override;

private:
    QString m_toolPath;
};

// The process-wide instance over the installed tool, for start-up to hand
// to gArchiveLister.
TArchiveLister* ZipIdentificationListing();
