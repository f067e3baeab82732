#include "decode/Psd.h"

#include "decode/BigEndian.h"

#include "foundation/ExceptionEx.h"
#include "foundation/MemoryMappedFile.h"
#include "platform/JpegImage.h"
#include "platform/PlatformError.h"

#include <QByteArray>

#include <cstring>

namespace {

constexpr uint16_t kExifResource = 0x0422;
constexpr uint16_t kThumbnailResource = 0x040C;
// Format, width, height, row bytes, total size, compressed size, bits per
// pixel and planes come before the JPEG stream.
constexpr uint64_t kThumbnailHeader = 28;

} // namespace

TPsd::TPsd(TPsdExifConsumer exifConsumer) : exifConsumer_(std::move(exifConsumer)) {}

TPsd::~TPsd() = default;

int32_t TPsd::Open(const QString& path)
{
    try {
        mapping_ = std::make_unique<TMemoryMappedFile>();
        mapping_->Open(path, TMappedAccess::ReadOnly, 0, 0);
        const TMappedWindow window = mapping_->Map(0);
        data_ = window.pData;
        length_ = window.pData != nullptr ? window.Available : 0;
    } catch (const ExceptionEx&) {
        return 1;
    }
    return 0;
}

int32_t TPsd::AnalyseBuffer(const uint8_t* data, uint64_t length, const QString& path)
{
    data_ = data;
    length_ = length;
    if (!path.isEmpty())
        path_ = path;
    return Analyse();
}

int32_t TPsd::Analyse()
{
    if (data_ == nullptr || length_ == 0)
        return 1;
    if (length_ < 6 || std::memcmp(data_, "8BPS", 4) != 0 || ReadBigEndian16(data_ + 4) != 1)
        return 2;
    // A file cut inside the header keeps what it holds.
    if (length_ < 30)
        return 0;
    height_ = int32_t(ReadBigEndian32(data_ + 14));
    width_ = int32_t(ReadBigEndian32(data_ + 18));
    depth_ = ReadBigEndian16(data_ + 22);

    const uint64_t colourModeLength = ReadBigEndian32(data_ + 26);
    const uint64_t sectionLengthAt = 30 + colourModeLength;
    if (sectionLengthAt + 4 > length_)
        return 0;
    const uint64_t sectionLength = ReadBigEndian32(data_ + sectionLengthAt);
    if (sectionLength == 0)
        return 0;
    const uint64_t lastStart = sectionLengthAt + sectionLength;

    uint64_t p = sectionLengthAt + 4;
    // The name's length byte is the 7th byte of the resource: the fixed part
    // up to it must be there before anything is read.
    while (p + 7 <= length_ && std::memcmp(data_ + p, "8BIM", 4) == 0) {
        const uint16_t id = ReadBigEndian16(data_ + p + 4);
        const uint8_t nameByte = data_[p + 6];
        const uint64_t nameSize = uint64_t(nameByte - (nameByte & 1)) + 2;
        if (p + 6 + nameSize + 4 > length_)
            break;
        const uint64_t size = ReadBigEndian32(data_ + p + 6 + nameSize);
        const uint64_t dataStart = p + nameSize + 10;
        if (dataStart + size > length_)
            break;
        ReadResource(id, dataStart, size);
        p = dataStart + size + (size & 1);
        if (p > lastStart)
            break;
    }
    return 0;
}

void TPsd::ReadResource(uint16_t id, uint64_t dataStart, uint64_t size)
{
    const uint8_t* d = data_ + dataStart;
    if (id == kExifResource) {
        if (exifConsumer_)
            exifConsumer_(d, size, path_);
        return;
    }
    if (id != kThumbnailResource || size < kThumbnailHeader)
        return;
    if (ReadBigEndian32(d) != 1 || ReadBigEndian16(d + 24) != 24 || ReadBigEndian16(d + 26) != 1)
        return;
    const uint64_t compressed = ReadBigEndian32(d + 20);
    thumbnail_ = nullptr;
    thumbnailLength_ = 0;
    // The JPEG must lie inside the resource, which itself lies in the data.
    if (compressed < 4 || compressed > size - kThumbnailHeader)
        return;
    const uint8_t* jpeg = d + kThumbnailHeader;
    if (jpeg[0] != 0xFF || jpeg[1] != 0xD8 || jpeg[compressed - 2] != 0xFF || jpeg[compressed - 1] != 0xD9)
        return;
    thumbnail_ = jpeg;
    thumbnailLength_ = int32_t(compressed);
    thumbnailSize_ = QSize(int32_t(ReadBigEndian32(d + 4)), int32_t(ReadBigEndian32(d + 8)));
}

int32_t TPsd::LoadThumbnail(platform::JpegImage& jpeg, platform::JpegPerformance performance) const
{
    if (thumbnail_ == nullptr)
        return 1;
    // A copy of its own, so the picture does not depend on the mapping.
    const QByteArray stream(reinterpret_cast<const char*>(thumbnail_), thumbnailLength_);
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream.constData());
    // The frame must be of the size the resource states: a larger one would
    // cost a whole picture's memory for a few bytes of file.
    if (platform::JpegImage::FrameSize(bytes, size_t(stream.size())) != thumbnailSize_)
        return 2;
    try {
        jpeg.LoadFromMemory(bytes, size_t(stream.size()), 1, performance);
    } catch (const platform::PlatformError&) {
        return 2;
    }
    return 0;
}
