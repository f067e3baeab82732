#include "decode/Thumbnail2Image.h"

#include "decode/BitmapEx.h"
#include "decode/BitmapExFiles.h"
#include "decode/GetImage.h"
#include "foundation/Logs.h"
#include "model/ScanItem.h"
#include "platform/FileFacts.h"
#include "platform/FileUrl.h"
#include "platform/ImageFileBytes.h"
#include "platform/Locations.h"
#include "platform/PlatformError.h"
#include "platform/PngImage.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>

#include <atomic>

namespace {

// Size, depth and photo orientation.
constexpr uint32_t kRecordMask = 0x2003;

std::atomic<TThumbnailRecordReader> gRecordReader{nullptr};

// The cache's folders with the longest side of their pictures.
struct CacheFolder {
    const char* Name;
    int Side;
};
constexpr CacheFolder kCacheFolders[] = {{"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}};

QImage fitInBox(const QImage& image, int width, int height)
{
    if (image.isNull() || (image.width() <= width && image.height() <= height))
        return image;
    return image.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage readImage(const QString& path, const QSize& box)
{
    QByteArray bytes;
    try {
        bytes = platform::readImageFileBytes(path);
    } catch (const platform::PlatformError&) {
        return {};
    }
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > box.width() || size.height() > box.height()))
        reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    return fitInBox(reader.read(), box.width(), box.height());
}

// A camera RAW file that no image reader takes: its largest embedded
// preview, turned upright as the desktop shows it.
QImage readEmbeddedPreview(const QString& path, const QSize& box)
{
    sGetImageOptions options;
    options.eCodec = 128;
    options.bPreviewLargest = 1;
    TBitmapEx preview;
    sGetImageResult result;
    GetImage(result, path, nullptr, preview, &options);
    if (result.Status != 1)
        return {};
    QImage image = preview.ToQImage();
    // The angle is the stored picture's clockwise turn away from upright.
    if (!image.isNull() && result.Rotation % 360 != 0)
        image = image.transformed(QTransform().rotate(-result.Rotation));
    return fitInBox(image, box.width(), box.height());
}

void logFailure(const QString& path, int32_t code)
{
    ZT_LOG_AT(QStringLiteral("Thumbnail2Image"), QStringLiteral("GetThumbnail"),
              QStringLiteral("Thumbnail Get failed!!!"), LOG_WARNING, path, code);
}

// The picture is the right way up, so its alpha goes over unflipped.
void deliverToPng(const QImage& image, platform::PngImage& png)
{
    TBitmapEx stand_in;
    stand_in.Assign(image.convertToFormat(QImage::Format_ARGB32));
    stand_in.SetPixelFormat(pf32bit);
    stand_in.UpdateCache();
    png.Create(stand_in.MaxX + 1, stand_in.MaxY + 1);
    for (int y = 0; y < png.Height; ++y) {
        const uint8_t* source = stand_in.ScanBase + ptrdiff_t(stand_in.MaxY - y) * stand_in.RowStride;
        uint8_t* target = png.Bgr.data() + size_t(y) * size_t(png.Width) * 3;
        for (int x = 0; x < png.Width; ++x, source += 4, target += 3) {
            target[0] = source[0];
            target[1] = source[1];
            target[2] = source[2];
        }
    }
    png.CreateAlpha();
    CopyAlphaToPng(png, stand_in, false);
}

} // namespace

void SetThumbnailRecordReader(TThumbnailRecordReader reader)
{
    gRecordReader.store(reader, std::memory_order_release);
}

TCachedThumbnail ReadCachedThumbnail(const QString& path, int side)
{
    TCachedThumbnail answer;
    platform::FileFacts facts;
    if (platform::readFileFacts(path, facts, true) != 0)
        return answer;
    int64_t seconds = 0;
    uint32_t nanoseconds = 0;
    platform::unixFromFileTime(facts.lastWriteTime, seconds, nanoseconds);
    const QByteArray uri = platform::fileUrl(path);
    const QString name = QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
                         QStringLiteral(".png");
    const QString root = platform::xdgCacheHome() + QStringLiteral("/thumbnails/");
    // The smallest folder whose pictures fill the box first, then larger ones,
    // then the smaller ones that are all that may be there.
    std::vector<const CacheFolder*> order;
    for (const CacheFolder& f : kCacheFolders)
        if (f.Side >= side)
            order.push_back(&f);
    for (auto it = std::rbegin(kCacheFolders); it != std::rend(kCacheFolders); ++it)
        if (it->Side < side)
            order.push_back(&*it);
    QString damaged;
    for (const CacheFolder* folder : order) {
        const QString entry = root + QLatin1String(folder->Name) + QLatin1Char('/') + name;
        QByteArray bytes;
        try {
            bytes = platform::readImageFileBytes(entry);
        } catch (const platform::PlatformError&) {
            continue;
        }
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        const QImage image = reader.read();
        if (image.isNull()) {
            if (damaged.isEmpty())
                damaged = entry;
            continue;
        }
        if (image.text(QStringLiteral("Thumb::URI")).toLatin1() != uri ||
            image.text(QStringLiteral("Thumb::MTime")) != QString::number(seconds))
            continue;
        // A picture smaller than its folder's side is the file at its own
        // size, as large as it gets.
        if (folder->Side >= side || std::max(image.width(), image.height()) < folder->Side) {
            answer.Result = TCachedThumbnail::Found;
            answer.Image = fitInBox(image, side, side);
            return answer;
        }
        if (answer.Result == TCachedThumbnail::Missing) {
            answer.Result = TCachedThumbnail::LowQuality;
            answer.Image = image;
        }
    }
    if (answer.Result == TCachedThumbnail::Missing && !damaged.isEmpty()) {
        answer.Result = TCachedThumbnail::Damaged;
        answer.EntryPath = damaged;
    }
    return answer;
}

QImage CachedThumbnail(const QString& path, int width, int height)
{
    const TCachedThumbnail cached = ReadCachedThumbnail(path, std::max(width, height));
    if (cached.Result != TCachedThumbnail::Found && cached.Result != TCachedThumbnail::LowQuality)
        return {};
    return fitInBox(cached.Image, width, height);
}

int GetThumbnail(const QString& path, TBitmapEx* bitmap, platform::PngImage* png, int width, int height,
                 MediaInfoRecord* record)
{
    if (bitmap != nullptr && png != nullptr)
        return 1;
    if (record != nullptr) {
        if (const TThumbnailRecordReader reader = gRecordReader.load(std::memory_order_acquire))
            reader(*record, path, kRecordMask);
    }
    QImage image = CachedThumbnail(path, width, height);
    if (image.isNull())
        image = readImage(path, QSize(width, height));
    if (image.isNull())
        image = readEmbeddedPreview(path, QSize(width, height));
    if (image.isNull()) {
        logFailure(path, -1);
        return 2;
    }
    if (bitmap != nullptr)
        bitmap->Assign(image);
    else if (png != nullptr)
        deliverToPng(image, *png);
    return 0;
}

int GetThumbnail(TScanItem& item, TBitmapEx* bitmap, platform::PngImage* png, int width, int height,
                 MediaInfoRecord* record)
{
    return GetThumbnail(item.GetAnalysisPath(), bitmap, png, width, height, record);
}
