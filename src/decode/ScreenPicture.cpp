#include "decode/ScreenPicture.h"

#include "decode/AVcodec.h"
#include "decode/AVcodecImage.h"
#include "decode/BitmapEx.h"
#include "decode/Heif.h"
#include "filekinds/IdCardsCard.h"
#include "platform/ImageFileBytes.h"
#include "platform/JpegImage.h"
#include "platform/PlatformError.h"
#include "platform/PngImage.h"
#include "settings/SettingsViewer.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

enum : uint32_t {
    kPng = 1,
    kJpeg = 4,
    kGif = 8,
    kWicWithPreview = 32,
    kWic = 64,
    kExifPreview = 128,
    kHeif = 256,
    kPreviewShellWic = 512,
    kFfmpeg = 8192,
    kShell = 16384,
};

std::atomic<TExifPreviewScreenDecoder> gPreviewDecoder{nullptr};

// The 32-bit layouts painting and smooth scaling take without converting.
void toPaintFormat(QImage& picture)
{
    if (picture.isNull())
        return;
    const QImage::Format wanted =
        picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (picture.format() != wanted)
        picture.convertTo(wanted);
}

// Status 3 for what the platform's decoders refuse, as GetImage's guard.
template <typename Load>
TScreenPicture guarded(Load load)
{
    try {
        return load();
    } catch (const platform::PlatformError&) {
        TScreenPicture failed;
        failed.Status = 3;
        return failed;
    }
}

// Qt converts a picture whose memory it does not own into a copy; this
// one stays where it is.
void premultiplyInPlace(QImage& picture)
{
    for (int y = 0; y < picture.height(); ++y) {
        auto* pixel = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            pixel[x] = qPremultiply(pixel[x]);
    }
    picture.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
}

TScreenPicture loaded(QImage picture, QSize fullSize, int32_t rotation = 0)
{
    TScreenPicture result;
    result.Status = 1;
    result.FullSize = fullSize;
    result.Rotation = rotation;
    result.Picture = std::move(picture);
    return result;
}

TScreenPicture jpeg(const QString& path, const sGetImageOptions& options, QSize box)
{
    return guarded([&] {
        const QByteArray bytes = platform::readImageFileBytes(path);
        const int32_t rotation = FileRotationOf(path);
        const bool quarterTurn = rotation == 90 || rotation == 270 || rotation == -90;
        QSize full;
        const QImage picture = platform::JpegImage::DecodeToImage(
            reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()),
            [&](int width, int height) {
                full = QSize(width, height);
                const QSize fit = ScreenFitSize(full, box, quarterTurn);
                return platform::JpegDecodeTarget{ScreenJpegScale(full, box, quarterTurn),
                                                  fit == full ? QSize() : fit};
            },
            (options.JpegFlags & 2) != 0 ? platform::JpegPerformance::Speed : platform::JpegPerformance::Quality);
        return loaded(picture, full, rotation);
    });
}

TScreenPicture png(const QString& path, const sGetImageOptions& options)
{
    return guarded([&] {
        const QByteArray bytes = platform::readImageFileBytes(path);
        QImage picture =
            platform::PngImage::DecodeToImage(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
        if (options.bPremultiplyAlpha != 0 && picture.format() == QImage::Format_ARGB32)
            premultiplyInPlace(picture);
        const QSize full = picture.size();
        return loaded(std::move(picture), full);
    });
}

// Decoded upright by the library: shrunk to the box's fit as its rows are
// converted.
TScreenPicture heifPicture(const QString& path, QSize box)
{
    QImage picture;
    QSize full;
    const auto fit = [&](QSize decoded) {
        full = decoded;
        return ScreenFitSize(decoded, box, false);
    };
    if (heif::DecodeToImage(path, picture, fit) != 0) {
        TScreenPicture failed;
        failed.Status = 3;
        return failed;
    }
    return loaded(std::move(picture), full);
}

TScreenPicture qtReader(const QString& path)
{
    return guarded([&] {
        QByteArray bytes = platform::readImageFileBytes(path);
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer);
        QImage picture = reader.read();
        if (picture.isNull())
            throw platform::PlatformError("the picture cannot be decoded");
        toPaintFormat(picture);
        const QSize full = picture.size();
        return loaded(std::move(picture), full);
    });
}

// FFmpeg's still images (WebP, AVIF, JPEG 2000 and others) converted
// straight from the decoder's frame, rotated as GetImage's decoder says.
TScreenPicture ffmpegPicture(const QString& path, const IdCard& card)
{
    TAVcodec avcodec;
    avcodec.BeginFile(path, path);
    QImage picture;
    if (avcodec.ProcessImageToPicture(card.FF, picture) != 0 || picture.isNull()) {
        TScreenPicture failed;
        failed.Status = 3;
        return failed;
    }
    const QSize full = picture.size();
    return loaded(std::move(picture), full, avcodec.Rotation);
}

// The decoders without a way of their own: GetImage into a bitmap, which
// is then copied once.
TScreenPicture throughBitmap(const QString& path, const IdCard& card, const sGetImageOptions& options)
{
    TBitmapEx bitmap;
    if (card.Transparent != 0) {
        bitmap.SetPixelFormat(pf32bit);
        bitmap.SetAlphaFormat(afDefined);
    } else {
        bitmap.SetPixelFormat(pf24bit);
        bitmap.SetAlphaFormat(afIgnored);
    }
    sGetImageResult result;
    GetImage(result, path, &card, bitmap, &options);
    TScreenPicture answer;
    answer.Status = result.Status;
    if (result.Status != 1 || bitmap.Empty())
        return answer;
    answer.Picture = bitmap.ToQImage();
    toPaintFormat(answer.Picture);
    answer.FullSize = answer.Picture.size();
    answer.Rotation = result.Rotation;
    return answer;
}

TScreenPicture preview(const QString& path, const IdCard& card, const sGetImageOptions& options, QSize box)
{
    if (const TExifPreviewScreenDecoder decoder = gPreviewDecoder.load(std::memory_order_acquire)) {
        TScreenPicture result = decoder(path, options, box);
        toPaintFormat(result.Picture);
        return result;
    }
    sGetImageOptions previewOnly = options;
    previewOnly.eCodec = kExifPreview;
    return throughBitmap(path, card, previewOnly);
}

// Codes 4 and 32: the decoder with the EXIF preview before or after it.
template <typename Decode>
TScreenPicture withPreview(const QString& path, const IdCard& card, const sGetImageOptions& options, QSize box,
                           Decode decode)
{
    if (options.bPreviewFirst != 0 && options.bPreviewAllowed != 0) {
        TScreenPicture first = preview(path, card, options, box);
        if (first.Status == 1)
            return first;
    }
    TScreenPicture result = decode();
    if (result.Status != 1 && options.bPreviewFirst == 0 && options.bPreviewAllowed != 0)
        return preview(path, card, options, box);
    return result;
}

// Code 512: the preview, then the shell's thumbnail, then Qt's readers.
TScreenPicture previewShellQt(const QString& path, const IdCard& card, const sGetImageOptions& options, QSize box)
{
    TScreenPicture result = preview(path, card, options, box);
    if (result.Status == 1)
        return result;
    sGetImageOptions shell = options;
    shell.eCodec = kShell;
    result = throughBitmap(path, card, shell);
    if (result.Status == 1)
        return result;
    return qtReader(path);
}

} // namespace

void SetExifPreviewScreenDecoder(TExifPreviewScreenDecoder decoder)
{
    gPreviewDecoder.store(decoder, std::memory_order_release);
}

int ScreenJpegScale(QSize full, QSize box, bool quarterTurn)
{
    if (box.isEmpty() || full.isEmpty())
        return 1;
    if (quarterTurn)
        box.transpose();
    if (full.width() <= box.width() && full.height() <= box.height())
        return 1;
    // The fitted size, rounded up so that the decode never falls short of it.
    const double fit = std::min(double(box.width()) / full.width(), double(box.height()) / full.height());
    const int wantedWidth = int(std::ceil(full.width() * fit - 1e-9));
    const int wantedHeight = int(std::ceil(full.height() * fit - 1e-9));
    for (const int denominator : {8, 4, 2}) {
        const int width = (full.width() + denominator - 1) / denominator;
        const int height = (full.height() + denominator - 1) / denominator;
        if (width >= wantedWidth && height >= wantedHeight)
            return denominator;
    }
    return 1;
}

QSize ScreenFitSize(QSize full, QSize box, bool quarterTurn)
{
    if (box.isEmpty() || full.isEmpty())
        return full;
    const QSize upright = quarterTurn ? full.transposed() : full;
    const QSize shown = ViewerFitSize(upright, box);
    return quarterTurn ? shown.transposed() : shown;
}

TScreenPicture LoadScreenPicture(const QString& path, const IdCard& card, const sGetImageOptions& options, QSize box)
{
    switch (options.eCodec) {
    case kJpeg:
        return withPreview(path, card, options, box, [&] { return jpeg(path, options, box); });
    case kPng:
        return png(path, options);
    case kHeif:
        return heifPicture(path, box);
    case kGif:
    case kWic:
        return qtReader(path);
    case kWicWithPreview:
        return withPreview(path, card, options, box, [&] { return qtReader(path); });
    case kExifPreview:
        return preview(path, card, options, box);
    case kPreviewShellWic:
        return previewShellQt(path, card, options, box);
    case kFfmpeg:
        return ffmpegPicture(path, card);
    default:
        return throughBitmap(path, card, options);
    }
}
