#pragma once

#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class TMemoryMappedFile;

#include "platform/JpegImage.h"

// Receives the TIFF block of a PSD file's EXIF resource with the reader's
// path. Decoding sits below the metadata readers, so the EXIF walk is handed
// in rather than called.
using TPsdExifConsumer = std::function<void(const uint8_t* data, uint64_t length, const QString& path)>;

// Reads the header and the image resources of a Photoshop document without
// decoding its layers: size and depth, the EXIF resource and the embedded
// JPEG thumbnail. Every position is computed in 64 bits and checked against
// the bytes available, so a damaged file ends the walk, never a read outside
// the data.
class TPsd {
public:
    explicit TPsd(TPsdExifConsumer exifConsumer = {});
    ~TPsd();
    TPsd(const TPsd&) = delete;
    TPsd& operator=(const TPsd&) = delete;

    // 0 mapped (the first window only), 1 when the file cannot be opened or
    // read. The path is not kept.
    int32_t Open(const QString& path);
    // Reads data that the caller already holds; `path` only names it for the
    // EXIF consumer's messages.
    int32_t AnalyseBuffer(const uint8_t* data, uint64_t length, const QString& path);
    // 0 analysed (whatever was found), 1 no data, 2 not a PSD.
    int32_t Analyse();
    // 1 no thumbnail, 0 loaded, 2 the JPEG could not be decoded or its
    // frame is not of the size the thumbnail resource states.
    int32_t LoadThumbnail(platform::JpegImage& jpeg,
                          platform::JpegPerformance performance = platform::JpegPerformance::Quality) const;

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    uint16_t Depth() const { return depth_; }
    const uint8_t* Thumbnail() const { return thumbnail_; }
    int32_t ThumbnailLength() const { return thumbnailLength_; }

private:
    void ReadResource(uint16_t id, uint64_t dataStart, uint64_t size);

    QString path_;
    std::unique_ptr<TMemoryMappedFile> mapping_;
    uint64_t length_ = 0;
    const uint8_t* data_ = nullptr;
    TPsdExifConsumer exifConsumer_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    uint16_t depth_ = 0;
    const uint8_t* thumbnail_ = nullptr;
    int32_t thumbnailLength_ = 0;
    QSize thumbnailSize_; // as the resource states it
};
