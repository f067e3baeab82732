#pragma once

#include "decode/AvcodecidServices.h"
#include "model/ScanItemServices.h"

#include <QString>

#include <cstdint>

// A scan item's metadata for its criteria, read through a record filled by
// the reader its card names.
TFileMetadata ReadScanItemMetadata(TScanItem& item, const QString& path, uint32_t requestMask);

// The program's services derive from this for their file metadata.
class TMediaInfoServices : public TCodecNameServices {
public:
    TFileMetadata ReadFileMetadata(TScanItem& item, const QString& path, uint32_t requestMask) final;
    // Through AudioInfoData::RetrieveInfo; nothing without the thread's readers.
    void RetrieveAudioInfo(TScanItem& item, TAudioInfoData* audioInfo) override;
};
