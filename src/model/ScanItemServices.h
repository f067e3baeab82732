#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

class TAVcodec;
class TAudioInfoData;
class TScanItem;
struct sVideoSegments;

// A file's metadata as the media metadata reader found it; what it did not
// find keeps its unknown value.
struct TFileMetadata {
    uint64_t DateTaken = 0; // file time; 0 unknown
    float Latitude = -32768.0f;
    float Longitude = -32768.0f;
    uint16_t Altitude = 0x8000;
    int16_t Year = 0;
    int16_t Track = 0;
    QString CameraModel;
    QString CameraSerial;
    QString Title;
    QString Album;
    QString Artist;
    QString Genre;
    QString Comment;
};

// What a scan item asks of the subsystems built above it: the media readers,
// the codec tables and the video sampling plan. The program installs one
// implementation before the first scan; calls may come from any scan thread.
class TScanItemServices {
public:
    virtual ~TScanItemServices() = default;

    // The media information of an image, a video (through the thread's
    // decoder) or an audio file (through the thread's audio reader), read
    // into the item's row image and file row. `abort` may be null.
    virtual void RetrieveImageInfo(TScanItem& item, TAVcodec* avcodec, const std::atomic<bool>* abort) = 0;
    virtual void RetrieveVideoInfo(TScanItem& item, TAVcodec* avcodec, const std::atomic<bool>* abort) = 0;
    virtual void RetrieveAudioInfo(TScanItem& item, TAudioInfoData* audioInfo) = 0;

    // Reads the fields of `requestMask` (the media information request bits)
    // from the file at `path`, a local file with the item's content.
    virtual TFileMetadata ReadFileMetadata(TScanItem& item, const QString& path, uint32_t requestMask) = 0;

    // The upper-case name of a codec id; the name of the video or audio
    // family the codec belongs to; "" for unknown ids.
    virtual QString CodecName(uint32_t codecId) = 0;
    virtual QString VideoCodecFamilyName(uint32_t codecId) = 0;
    virtual QString AudioCodecFamilyName(uint32_t codecId) = 0;

    // The frame-sampling plan of a video of that duration.
    virtual std::shared_ptr<sVideoSegments> ComputeVideoSegments(uint32_t durationMs) = 0;
};

// The program's implementation. Without one (null) items read no media
// information or metadata from their files and name no codec.
extern std::atomic<TScanItemServices*> gScanItemServices;
