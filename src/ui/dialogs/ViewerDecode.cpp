#include "ui/dialogs/ViewerDecode.h"

#include "decode/AVcodec.h"
#include "decode/AVcodecVideo.h"
#include "decode/BitmapEx.h"
#include "decode/GetImage.h"
#include "decode/MediaInfoRecord.h"
#include "decode/ScreenPicture.h"
#include "metadata/MetadataAudio.h"
#include "model/ScanItem.h"
#include "model/ScanItemLocalCopy.h"
#include "model/ScanItemPaths.h"
#include "model/ScanItemThumbnails.h"
#include "platform/JpegImage.h"
#include "platform/PictureShrink.h"
#include "settings/Settings.h"
#include "settings/SettingsViewer.h"
#include "similarity/Videohash.h"

#include <QTransform>

namespace {

constexpr uint32_t kCoverMask = 0x80000000u;

QImage fromBitmap(const TBitmapEx& bitmap)
{
    return bitmap.Empty() ? QImage() : bitmap.ToQImage();
}

bool quarterTurn(uint8_t orientation)
{
    return orientation == 6 || orientation == 8;
}

TViewerPicture image(const TViewerJob& job, const QString& path)
{
    sGetImageOptions options;
    options.bPreviewLargest = 1;
    options.bPreviewFirst = 0;
    options.bPreviewAllowed = 1;
    options.JpegFlags = 0;
    options.eCodec = job.Card.eCodecViewer;
    options.bPremultiplyAlpha = 1;
    options.bPsdThumbnail = 1;
    const QSize box = job.FullSize || ReadSetting(Settings.Resize) == 0 ? QSize() : job.Screen;
    TScreenPicture loaded = LoadScreenPicture(path, job.Card, options, box);
    if (loaded.Status != 1 || loaded.Picture.isNull())
        return TViewerPicture();
    const uint8_t orientation = AngleToOrientation(loaded.Rotation);
    QSize upright = loaded.FullSize.isEmpty() ? loaded.Picture.size() : loaded.FullSize;
    if (quarterTurn(orientation))
        upright.transpose();
    return TViewerPicture(FinishViewerPicture(std::move(loaded.Picture), orientation, box, upright), upright);
}

QImage videoThumbnail(const TViewerJob& job, TViewerCodec& codec)
{
    TScanItem& item = *job.Item;
    const TItemPathCopy pathCopy(item, job.Path);
    if (!ThumbnailExists(item)) {
        sVideoInfo info;
        codec.Get(job.Screen).ProcessVideo(item, info, false, true, 0);
    }
    if (!ThumbnailExists(item))
        return QImage();
    const QString thumbnail = GetThumbnailPath(item);
    TBitmapEx bitmap;
    if (thumbnail.endsWith(QLatin1String(".png"))) {
        bitmap.LoadPngFile(thumbnail);
    } else {
        platform::JpegImage jpeg;
        jpeg.LoadFromFile(thumbnail);
        bitmap.Assign(jpeg);
    }
    return fromBitmap(bitmap);
}

QImage audioCover(const TViewerJob& job, const QString& path, TViewerCodec& codec)
{
    switch (job.Card.eCodecViewer) {
    case eCodecShellThumb: {
        TBitmapEx bitmap;
        sGetImageOptions options;
        options.eCodec = eCodecShellThumb;
        sGetImageResult result;
        GetImage(result, path, &job.Card, bitmap, &options);
        return result.Status == 1 ? fromBitmap(bitmap) : QImage();
    }
    case eCodecFFmpeg: {
        MediaInfoRecord record;
        TAVcodec& avcodec = codec.Get(job.Screen);
        avcodec.BeginFile(path, path);
        if (avcodec.ProcessMetadata(job.Card.FF, record, kCoverMask) != 0 || !record.Cover)
            return QImage();
        return fromBitmap(*record.Cover);
    }
    case eCodecAudioTags: {
        MediaInfoRecord record;
        TMetadataAudio reader;
        if (reader.OpenFile(path, job.Card.FF) != 0 || reader.Read(kCoverMask, record) != 0
            || (record.Available & kCoverMask) == 0 || !record.Cover)
            return QImage();
        return fromBitmap(*record.Cover);
    }
    default:
        return QImage();
    }
}

} // namespace

TViewerCodec::TViewerCodec(const std::atomic<bool>* abort)
    : m_abort(abort)
{
}

TViewerCodec::~TViewerCodec() = default;

TAVcodec& TViewerCodec::Get(QSize screen)
{
    if (!m_codec) {
        m_codec = std::make_unique<TAVcodec>(m_abort);
        // Its frame check picks the frame a thumbnail shows.
        m_codec->VideoHash = std::make_unique<TVideoHasher>();
    }
    m_codec->ScreenWidth = screen.width();
    m_codec->ScreenHeight = screen.height();
    return *m_codec;
}

TViewerPicture LoadViewerPicture(const TViewerJob& job, TViewerCodec& codec)
{
    const uint8_t kind = IdCardKind(job.Card);
    if (kind == FT_VIDEO)
        return FinishViewerPicture(videoThumbnail(job, codec), 1, job.Screen);
    if (kind != FT_IMAGE && kind != FT_AUDIO)
        return TViewerPicture();
    const QString path = job.Path.isEmpty() ? CacheFile4Analysis(*job.Item, true, codec.AbortFlag()) : job.Path;
    if (kind == FT_IMAGE)
        return image(job, path);
    return FinishViewerPicture(audioCover(job, path, codec), 1, job.Screen);
}

TViewerPicture ScaleViewerPicture(const TViewerJob& job, TViewerCodec&)
{
    if (job.Source.isNull() || job.ScaleTo.isEmpty())
        return TViewerPicture();
    QImage scaled;
    if (job.Source.format() == QImage::Format_RGB32 || job.Source.format() == QImage::Format_ARGB32_Premultiplied)
        scaled = platform::shrunkPicture(job.Source, job.ScaleTo);
    if (scaled.isNull())
        scaled = job.Source.scaled(job.ScaleTo, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return TViewerPicture(std::move(scaled), job.Source.size());
}

QImage FinishViewerPicture(QImage picture, uint8_t orientation, QSize screen, QSize uprightFull)
{
    if (picture.isNull())
        return picture;
    if (uprightFull.isEmpty()) {
        uprightFull = picture.size();
        if (quarterTurn(orientation))
            uprightFull.transpose();
    }
    QSize shown = ViewerShownSize(uprightFull, screen);
    if (quarterTurn(orientation))
        shown.transpose();
    // Turned after the scaling, on the smaller picture; 32-bit pictures by
    // the platform's shrinking and turning, into memory that is cheap to
    // write for the first time.
    const bool ownWays =
        picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32_Premultiplied;
    if (shown != picture.size()) {
        QImage shrunk;
        if (ownWays)
            shrunk = platform::shrunkPicture(picture, shown);
        picture = !shrunk.isNull() ? std::move(shrunk)
                                   : picture.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    const int degrees = orientation == 6 ? 90 : orientation == 8 ? 270 : orientation == 3 ? 180 : 0;
    if (degrees == 0)
        return picture;
    if (ownWays) {
        QImage turned = platform::turnedPicture(picture, degrees);
        if (!turned.isNull())
            return turned;
    }
    return picture.transformed(QTransform().rotate(degrees));
}
