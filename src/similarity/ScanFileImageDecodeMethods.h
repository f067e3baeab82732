#pragma once

#include <QString>

#include <array>
#include <cstdint>

struct MediaInfoRecord;
struct TScanFileImageWork;
class TBitmapEx;
class TImageGridSampler;
class TScanItem;

// The decoding routes of File2Hash. Each fills the work's sampler from the
// item's picture and leaves the work's working objects empty on every exit,
// or raises ExceptionEx (source "ScanFileImage", code -1) after freeing what
// it made.

// An embedded picture ready for sampling, with the main image's information.
struct sHashPicture {
    int32_t Reserved = 0;
    TBitmapEx* Bitmap = nullptr; // owned by the caller
    int32_t PictureRotation = 0; // the embedded picture's own clockwise angle
    int32_t InfoWidth = 0; // the main image, upright
    int32_t InfoHeight = 0;
    int32_t InfoBitsPerPixel = 0;
    int32_t Rotation = 0; // the main image's clockwise angle
};

void File2HashMethod_Thumbnail2Image(TScanFileImageWork& work, TScanItem& item);
void File2HashMethod_LibAvCodec(TScanFileImageWork& work, TScanItem& item);
void File2HashMethod_TPngImage(TScanFileImageWork& work, TScanItem& item);
void File2HashMethod_TJPEGImage(TScanFileImageWork& work, TScanItem& item, int32_t rotation);
// From the file, or from the ready picture when one is given.
void File2HashMethod_TBitmap(TScanFileImageWork& work, TScanItem& item, const sHashPicture* ready);
void File2HashMethod_TGIFImage(TScanFileImageWork& work, TScanItem& item);
void File2HashMethod_THeifImage(TScanFileImageWork& work, TScanItem& item);
void File2HashMethod_TWICImage(TScanFileImageWork& work, TScanItem& item, int32_t rotation);

// The embedded EXIF picture of a JPEG or TIFF file: true when the sampler
// holds it; else false with `angle` the main image's clockwise EXIF angle
// (0 when the EXIF data could not be read), for the whole-file decoding.
// Raises "Bad image dimension!" when the EXIF data gives an unusable size.
bool File2HashExifPreview(TScanFileImageWork& work, TScanItem& item, const QString& path, int32_t& angle);

// Bit j set when histogram bin j holds at least the mean count.
uint64_t HistogramHash(const std::array<uint32_t, 64>& bins);

namespace scanfileimage_detail {

[[noreturn]] void Fail(const char* function, const QString& message, int32_t level, const QString& detail);

// Raises `message` for a picture of these sides, marked as too small for a
// fingerprint when one of them is.
[[noreturn]] void FailOnSize(const char* function, const QString& message, int64_t width, int64_t height,
                             const QString& detail);

// The size tests of the image information; "Bad image dimension!" with
// `detail` + width "x" height when they fail.
void TestSize(const char* function, int64_t width, int64_t height, const QString& detail);

// Binds a bitmap of 8, 24 or 32 bits, bottom row first, with the record's
// information, and samples it turned by `angle`. An 8-bit bitmap with a
// palette is first made 24-bit: the sampler takes 8 bits as grey.
void SampleBitmap(TImageGridSampler& sampler, TBitmapEx& bitmap, MediaInfoRecord& info, int32_t angle);

// The item's text for log details.
QString LogText(const TScanItem& item);

} // namespace scanfileimage_detail
