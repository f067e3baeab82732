/*
 * The decoding routes behind File2Hash. Most take a local copy path from CacheFile4Analysis and
 * decode into the work's Picture, so the caller's reset frees it. They then apply the size tests,
 * fill a MediaInfoRecord with sides, bits, rotation and codec id, and hand the bitmap to
 * SampleBitmap. Where a header can be read cheaply, its stated size is tested inside the load,
 * before the full decode takes memory. Loading turns a decoder's std::exception into ExceptionEx.
 */
#include "similarity/ScanFileImageDecodeMethods.h"

#include "decode/AVcodec.h"
#include "decode/AVcodecThumbnails.h"
#include "decode/BitmapEx.h"
#include "decode/BmpHeader.h"
#include "decode/Heif.h"
#include "decode/MediaInfoRecord.h"
#include "decode/Thumbnail2Image.h"
#include "filekinds/IdCardsCard.h"
#include "filekinds/IdCardsDetect.h"
#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "model/ScanItem.h"
#include "model/ScanItemLocalCopy.h"
#include "platform/ImageFileBytes.h"
#include "platform/JpegImage.h"
#include "platform/PictureReader.h"
#include "similarity/ScanFileImageWork.h"

#include <QBuffer>
#include <QImageReader>

#include <exception>

using scanfileimage_detail::Fail;
using scanfileimage_detail::FailOnSize;
using scanfileimage_detail::LogText;
using scanfileimage_detail::SampleBitmap;
using scanfileimage_detail::TestSize;

namespace {

constexpr int kThumbnailBox = 512;

int32_t CodecIdOf(const TScanItem& item)
{
    return GetImageCodecId(item.Card->FF);
}

// A decoder's failure to load the file, with its own message.
template <typename Load>
void Loading(const char* function, const QString& detail, Load load)
{
    // An ExceptionEx, such as a size test's, passes through unchanged so its message and flag
    // survive; any std::exception becomes one carrying `detail`; other throws are not caught.
    try {
        load();
    } catch (const ExceptionEx&) {
        throw;
    } catch (const std::exception& e) {
        throw ExceptionEx(QStringLiteral("ScanFileImage"), __LINE__, QLatin1String(function), e, LOG_VERBOSE, detail,
                          -1);
    }
}

} // namespace

void File2HashMethod_Thumbnail2Image(TScanFileImageWork& work, TScanItem& item)
{
    // The local copy is made although its path is not used here, since GetThumbnail is given the
    // item.
    CacheFile4Analysis(item, true, work.Terminated);
    MediaInfoRecord record;
    work.Picture = std::make_unique<TBitmapEx>();
    // A nonzero result and an empty bitmap both count as failure.
    if (GetThumbnail(item, work.Picture.get(), nullptr, kThumbnailBox, kThumbnailBox, &record) != 0 ||
        work.Picture->Empty())
        Fail("File2HashMethod_Thumbnail2Image", QStringLiteral("File skipped: Cannot be processed!"), LOG_VERBOSE,
             LogText(item));
    // The file's own size, not the thumbnail's: a file that tells none fails.
    TestSize("File2HashMethod_Thumbnail2Image", record.Width, record.Height, LogText(item) + u' ');
    work.Picture->SetPixelFormat(pf32bit);
    // A rotation the thumbnail reader could not tell is recorded as 0; the angle travels only in
    // the record, since sampling uses 0.
    if (record.Rotation == kUnknownRotation)
        record.Rotation = 0;
    record.CodecId = CodecIdOf(item);
    SampleBitmap(work.Sampler, *work.Picture, record, 0);
}

void File2HashMethod_LibAvCodec(TScanFileImageWork& work, TScanItem& item)
{
    // A null decoder fails with sides 0, so it is never marked too small; nothing in this route
    // touches the work's Picture.
    CacheFile4Analysis(item, true, work.Terminated);
    MediaInfoRecord record;
    // The record keeps the sides FFmpeg read, when the failure was their test.
    if (!work.Avcodec || work.Avcodec->ProcessImage(item, false, true, &record, nullptr) != 0)
        FailOnSize("File2HashMethod_LibAvCodec", QStringLiteral("File skipped: Cannot be processed!"), record.Width,
                   record.Height, LogText(item));
}

void File2HashMethod_TJPEGImage(TScanFileImageWork& work, TScanItem& item, int32_t rotation)
{
    const QString path = CacheFile4Analysis(item, true, work.Terminated);
    MediaInfoRecord record;
    platform::JpegImage jpeg;
    // 24 unless the JPEG header reports an 8-bit grey format.
    int32_t bits = 24;
    Loading("File2HashMethod_TJPEGImage", QString(), [&] {
        QByteArray bytes = platform::readImageFileBytes(path);
        // The frame header's size is checked before a decode could take
        // memory for a picture the test refuses anyway.
        QBuffer buffer(&bytes);
        QImageReader header(&buffer, "jpeg");
        const QSize stated = header.size();
        if (header.imageFormat() == QImage::Format_Grayscale8)
            bits = 8;
        // A header without a valid size is still decoded; the test after the decode catches it
        // then.
        if (stated.isValid())
            TestSize("File2HashMethod_TJPEGImage", stated.width(), stated.height(), QString());
        jpeg.LoadFromMemory(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()), 1,
                            platform::JpegPerformance::Speed);
    });
    work.Picture = std::make_unique<TBitmapEx>();
    work.Picture->Assign(jpeg);
    TestSize("File2HashMethod_TJPEGImage", jpeg.Width, jpeg.Height, QString());
    record.Width = jpeg.Width;
    record.Height = jpeg.Height;
    record.BitsPerPixel = bits;
    // The rotation goes both into the record and to the sampler as its turning angle.
    record.Rotation = rotation;
    record.CodecId = CodecIdOf(item);
    SampleBitmap(work.Sampler, *work.Picture, record, rotation);
}

void File2HashMethod_TBitmap(TScanFileImageWork& work, TScanItem& item, const sHashPicture* ready)
{
    MediaInfoRecord record;
    // A ready picture is sampled as given: no local copy is made, the work's Picture stays empty
    // and the bitmap stays the caller's.
    if (ready != nullptr) {
        ready->Bitmap->SetPixelFormat(pf24bit);
        record.Width = ready->InfoWidth;
        record.Height = ready->InfoHeight;
        record.BitsPerPixel = ready->InfoBitsPerPixel;
        record.Rotation = ready->Rotation;
        record.CodecId = CodecIdOf(item);
        // Sampled at the embedded picture's own angle, while the record carries the main image's
        // angle and sides.
        SampleBitmap(work.Sampler, *ready->Bitmap, record, ready->PictureRotation);
        return;
    }
    const QString path = CacheFile4Analysis(item, true, work.Terminated);
    work.Picture = std::make_unique<TBitmapEx>();
    Loading("File2HashMethod_TBitmap", LogText(item), [&] {
        // The header's size is tested before the reader takes memory for
        // the pixels of a picture the test would refuse anyway.
        const BmpStatedSize stated = ReadBmpStatedSize(platform::readImageFileHead(path, kBmpStatedSizeBytes));
        if (stated.bValid)
            TestSize("File2HashMethod_TBitmap", stated.Width, stated.Height, LogText(item) + u' ');
        work.Picture->LoadFromFile(path);
    });
    TBitmapEx& bitmap = *work.Picture;
    TestSize("File2HashMethod_TBitmap", bitmap.Width(), bitmap.Height(), LogText(item) + u' ');
    record.Width = bitmap.Width();
    record.Height = bitmap.Height();
    // Taken before any conversion, so the record reports the file's storage depth.
    record.BitsPerPixel = StorageBits(bitmap.PixelFormat());
    record.Rotation = 0;
    record.CodecId = CodecIdOf(item);
    if (bitmap.PixelFormat() != pf24bit && bitmap.PixelFormat() != pf32bit)
        bitmap.SetPixelFormat(pf24bit);
    SampleBitmap(work.Sampler, bitmap, record, 0);
}

void File2HashMethod_TGIFImage(TScanFileImageWork& work, TScanItem& item)
{
    const QString path = CacheFile4Analysis(item, true, work.Terminated);
    MediaInfoRecord record;
    QImage frame;
    Loading("File2HashMethod_TGIFImage", LogText(item), [&] {
        const QByteArray bytes = platform::readImageFileBytes(path);
        const platform::PictureHeader stated = platform::ReadPictureHeader(bytes);
        // An unreadable header fails through Loading with the item's log text.
        if (!stated.bValid)
            throw std::runtime_error("the GIF header cannot be read");
        TestSize("File2HashMethod_TGIFImage", stated.Width, stated.Height, LogText(item) + u' ');
        // Transparency is composed over white.
        frame = platform::ReadGifFirstFrame(bytes);
    });
    work.Picture = std::make_unique<TBitmapEx>();
    work.Picture->Assign(frame);
    record.Width = frame.width();
    record.Height = frame.height();
    // GIF is recorded as 8 bits whatever the frame holds.
    record.BitsPerPixel = 8;
    record.Rotation = 0;
    record.CodecId = CodecIdOf(item);
    SampleBitmap(work.Sampler, *work.Picture, record, 0);
}

void File2HashMethod_THeifImage(TScanFileImageWork& work, TScanItem& item)
{
    const QString path = CacheFile4Analysis(item, true, work.Terminated);
    MediaInfoRecord record;
    work.Picture = std::make_unique<TBitmapEx>();
    int result = 0;
    Loading("File2HashMethod_THeifImage", LogText(item),
            [&] { result = heif::Decode(path, *work.Picture, pf24bit); });
    // A nonzero decoder result fails, with the result in the detail.
    if (result != 0)
        Fail("File2HashMethod_THeifImage", QStringLiteral("Heif decodage failed!!!!"), LOG_VERBOSE,
             LogText(item) + QStringLiteral(" iRes=%1").arg(result));
    try {
        // The cache thumbnail is made before the size test below, so a picture that then fails it
        // still gets one.
        MakeZtvCacheThumbnail(item, work.Picture.get(), 0, work.ScreenWidth, work.ScreenHeight);
    } catch (const ExceptionEx& e) {
        // A thumbnail that cannot be written leaves the fingerprint as it is.
        ZT_LOG_EXCEPTION(e);
    }
    TBitmapEx& bitmap = *work.Picture;
    TestSize("File2HashMethod_THeifImage", bitmap.Width(), bitmap.Height(), LogText(item) + u' ');
    record.Width = bitmap.Width();
    record.Height = bitmap.Height();
    record.BitsPerPixel = 24;
    record.Rotation = 0;
    record.CodecId = CodecIdOf(item);
    SampleBitmap(work.Sampler, bitmap, record, 0);
}

void File2HashMethod_TWICImage(TScanFileImageWork& work, TScanItem& item, int32_t rotation)
{
    const QString path = CacheFile4Analysis(item, true, work.Terminated);
    MediaInfoRecord record;
    QImage image;
    Loading("File2HashMethod_TWICImage", LogText(item), [&] { image = platform::ReadPicture(path); });
    work.Picture = std::make_unique<TBitmapEx>();
    work.Picture->Assign(image);
    // Drops this function's QImage once the bitmap holds the pixels.
    image = QImage();
    TBitmapEx& bitmap = *work.Picture;
    TestSize("File2HashMethod_TWICImage", bitmap.Width(), bitmap.Height(), LogText(item) + u' ');
    record.Width = bitmap.Width();
    record.Height = bitmap.Height();
    // TIFF is always recorded as 24 bits; other formats take the bitmap's storage depth.
    record.BitsPerPixel = item.Card->FF == FF_TIFF ? 24 : StorageBits(bitmap.PixelFormat());
    record.Rotation = 0;
    record.CodecId = CodecIdOf(item);
    SampleBitmap(work.Sampler, bitmap, record, rotation);
}
