#pragma once

#include "model/ScanItemMediaValues.h"
#include "model/ScanItemServices.h"

// The codec tables as the scan model asks for them.

// Video and audio families of codec ids, for the codec keys.
class TAvcodecidFamilies final : public TCodecFamilies {
public:
    uint8_t VideoCodecFamily(uint32_t codecId) const override;
    uint8_t AudioCodecFamily(uint32_t codecId) const override;
};

// Points gCodecFamilies at the program's one table; called at start-up,
// before the first scan.
void InstallCodecFamilies();

// The codec texts and the video sampling plan of a scan item: the program's
// services derive from this and give the media readers.
class TCodecNameServices : public TScanItemServices {
public:
    QString CodecName(uint32_t codecId) final;
    // The name of the family the codec belongs to ("None" for none).
    QString VideoCodecFamilyName(uint32_t codecId) final;
    QString AudioCodecFamilyName(uint32_t codecId) final;
    // The plan of the video frame pass, so that comparison reads the frame
    // maps as the pass wrote them.
    std::shared_ptr<sVideoSegments> ComputeVideoSegments(uint32_t durationMs) final;
};
