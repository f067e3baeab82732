/*
 * Loads one picture into a TBitmapEx through a decoder picked by a code, which is the options'
 * eCodec when options are given and otherwise the card's eCodecHash. Each decoder receives a
 * Context that bundles the path, card, target, options and result. Each decoder starts with Begin,
 * which clears the result and sets CodecId, and then sets Status to 1 (loaded), 2 (nothing
 * suitable) or 3 (failed). The guarded wrapper turns a platform::PlatformError into status 3 on a
 * freshly cleared result. Some codes chain decoders, such as the EXIF preview before or after a
 * full decoder, and stop at the first status 1; a success then refreshes the target's cache.
 */
#include "decode/GetImage.h"

#include "decode/AVcodec.h"
#include "decode/AVcodecImage.h"
#include "decode/BitmapEx.h"
#include "decode/Heif.h"
#include "decode/MediaInfoRecord.h"
#include "decode/Psd.h"
#include "decode/Thumbnail2Image.h"
#include "filekinds/IdCardsCard.h"
#include "filekinds/IdCardsDetect.h"
#include "model/ScanItem.h"
#include "platform/ImageFileBytes.h"
#include "platform/JpegImage.h"
#include "platform/PlatformError.h"

#include <QBuffer>
#include <QImageReader>

#include <atomic>

namespace {

// GetImage compares the whole code with these values, so a code with two of these bits set falls
// to the default case and leaves status 0.
enum : uint32_t {
    kPng = 1,
    kOwnLoader = 2,
    kJpeg = 4,
    kGif = 8,
    kPsdThumbnail = 16,
    kWicWithPreview = 32,
    kWic = 64,
    kExifPreview = 128,
    kHeif = 256,
    kPreviewShellWic = 512,
    kFfmpeg = 8192,
    kShell = 16384,
};

// The size handed to GetThumbnail by the shell decoder.
constexpr int kShellWidth = 1920;
constexpr int kShellHeight = 1080;

// Installed through SetExifPreviewDecoder and read on every preview load; release and acquire let
// a loader on another thread see the installed pointer.
std::atomic<TExifPreviewDecoder> gExifPreviewDecoder{nullptr};

struct Context {
    // The references are valid only for the one GetImage call that builds the Context.
    const QString& Path;
    const IdCard* Card;
    TBitmapEx& Target;
    const sGetImageOptions& Options;
    sGetImageResult& Result;

    // Each later decoder in a chain calls this again, so it never sees the fields of the one
    // before; without a card CodecId is 0.
    void Begin()
    {
        Result = sGetImageResult{};
        Result.CodecId = Card != nullptr ? GetImageCodecId(Card->FF) : 0;
    }
    void LoadedAtTargetSize()
    {
        // MaxX and MaxY are the last coordinates, so MaxX 1919 gives a width of 1920.
        Result.Width = Target.MaxX + 1;
        Result.Height = Target.MaxY + 1;
        Result.Status = 1;
    }
};

platform::JpegPerformance performanceOf(const sGetImageOptions& o)
{
    // JpegFlags 3 has bit 1 set and so gives Speed; JpegFlags 1 gives Quality.
    return (o.JpegFlags & 2) != 0 ? platform::JpegPerformance::Speed : platform::JpegPerformance::Quality;
}

// A picture through Qt's readers, which stand where the platform's imaging
// component did.
QImage readWithQt(const QString& path)
{
    QByteArray bytes = platform::readImageFileBytes(path);
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    QImage image = reader.read();
    // The null image is raised as the platform's exception, so guarded reports it as status 3.
    if (image.isNull())
        throw platform::PlatformError("the picture cannot be decoded");
    return image;
}

// Damaged or unsupported files raise the platform's exception: status 3.
template <typename Load>
void guarded(Context& c, Load load)
{
    c.Begin();
    try {
        load();
    } catch (const platform::PlatformError&) {
        // Clearing again drops fields that were set before the throw, such as a width, so a
        // failure carries only status 3 and CodecId. Other exception types pass to the caller.
        c.Begin();
        c.Result.Status = 3;
    }
}

void DecodePng(Context& c)
{
    guarded(c, [&] {
        c.Target.LoadPngFile(c.Path);
        if (c.Options.bPremultiplyAlpha != 0)
            c.Target.PremultiplyAlpha();
        c.LoadedAtTargetSize();
    });
}

void DecodeWithOwnLoader(Context& c)
{
    guarded(c, [&] {
        c.Target.LoadFromFile(c.Path);
        c.LoadedAtTargetSize();
    });
}

// The largest of 1/8, 1/4 and 1/2 that still gives the wanted minimum.
int jpegScale(int width, int height, const sGetImageOptions& o)
{
    // With JpegFlags bit 0 clear the picture is always decoded at full size.
    if ((o.JpegFlags & 1) == 0)
        return 1;
    for (const int denominator : {8, 4, 2}) {
        // Integer division: for 4000x3000 and a minimum of 600x400, 1/8 gives 500 < 600, so 1/4 is
        // chosen (1000x750). When no fraction fits, the scale is 1.
        if (width / denominator >= o.MinWidth && height / denominator >= o.MinHeight)
            return denominator;
    }
    return 1;
}

void DecodeJpeg(Context& c)
{
    guarded(c, [&] {
        QByteArray bytes = platform::readImageFileBytes(c.Path);
        QBuffer buffer(&bytes);
        // A throwaway reader takes the full size from the header so the scale can be chosen before
        // decoding; the decoder itself reads the byte array directly.
        const QSize full = QImageReader(&buffer, "jpeg").size();
        platform::JpegImage jpeg;
        jpeg.LoadFromMemory(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()),
                            jpegScale(full.width(), full.height(), c.Options), performanceOf(c.Options));
        c.Target.Assign(jpeg);
        // The reported size is that of the decoded, possibly scaled, JPEG.
        c.Result.Width = jpeg.Width;
        c.Result.Height = jpeg.Height;
        // The turn comes from the file, not from the decoder, and goes into both rotation fields.
        const int32_t rotation = FileRotationOf(c.Path);
        c.Result.Rotation = rotation;
        c.Result.FileRotation = rotation;
        c.Result.Status = 1;
    });
}

void DecodeWithQt(Context& c)
{
    guarded(c, [&] {
        c.Target.Assign(readWithQt(c.Path));
        c.LoadedAtTargetSize();
    });
}

void DecodePsdThumbnail(Context& c)
{
    // Not guarded, so exceptions from TPsd reach the caller.
    c.Begin();
    TPsd psd;
    if (psd.Open(c.Path) != 0) {
        c.Result.Status = 3;
        return;
    }
    psd.Analyse();
    // With thumbnails switched off the result stays at status 0 (not handled) after the file is
    // analysed.
    if (c.Options.bPsdThumbnail == 0)
        return;
    if (psd.Thumbnail() == nullptr) {
        c.Result.Status = 2;
        return;
    }
    platform::JpegImage jpeg;
    if (psd.LoadThumbnail(jpeg, performanceOf(c.Options)) != 0) {
        c.Result.Status = 3;
        return;
    }
    c.Target.Assign(jpeg);
    // The reported size is the document's size, not the thumbnail's.
    c.Result.Width = psd.Width();
    c.Result.Height = psd.Height();
    c.Result.Status = 1;
}

void DecodeExifPreview(Context& c)
{
    c.Begin();
    // Begin has already run, so the installed decoder gets a result with CodecId set; without a
    // decoder the status is 2.
    if (const TExifPreviewDecoder decoder = gExifPreviewDecoder.load(std::memory_order_acquire))
        decoder(c.Path, c.Target, c.Options, c.Result);
    else
        c.Result.Status = 2;
}

void DecodeHeif(Context& c)
{
    guarded(c, [&] {
        // Codes 1, 2 and 3 from heif::Decode all become status 3 here.
        if (heif::Decode(c.Path, c.Target, pf24bit) == 0)
            c.LoadedAtTargetSize();
        else
            c.Result.Status = 3;
    });
}

void DecodeShellThumbnail(Context& c)
{
    c.Begin();
    MediaInfoRecord record;
    if (GetThumbnail(c.Path, &c.Target, nullptr, kShellWidth, kShellHeight, &record) != 0) {
        c.Result.Status = 3;
        return;
    }
    // The size comes from the record that GetThumbnail fills, not from the target bitmap.
    c.Result.Width = record.Width;
    c.Result.Height = record.Height;
    c.Result.Status = 1;
}

void DecodeFfmpegImage(Context& c)
{
    c.Begin();
    TAVcodec avcodec;
    MediaInfoRecord record;
    avcodec.BeginFile(c.Path, c.Path);
    // Without a card the format passed is 0.
    if (avcodec.ProcessImage(c.Card != nullptr ? c.Card->FF : uint16_t(0), false, true, &record, &c.Target) != 0) {
        c.Result.Status = 3;
        return;
    }
    c.LoadedAtTargetSize();
    c.Result.Rotation = record.Rotation;
    c.Result.FileRotation = record.Rotation;
}

// Codes 4 and 32: the full decoder with the EXIF preview before or after it.
void WithPreview(Context& c, void (*full)(Context&))
{
    // In the default options bPreviewFirst is 1. When it is 0, the full decoder runs first and the
    // preview is tried only after a failure and only if previews are allowed.
    if (c.Options.bPreviewFirst == 0) {
        full(c);
        if (c.Result.Status != 1 && c.Options.bPreviewAllowed != 0)
            DecodeExifPreview(c);
        return;
    }
    // If the preview answers 2 or 3, the full decoder starts over from a clean result through its
    // own Begin.
    if (c.Options.bPreviewAllowed != 0) {
        DecodeExifPreview(c);
        if (c.Result.Status == 1)
            return;
    }
    full(c);
}

} // namespace

void SetExifPreviewDecoder(TExifPreviewDecoder decoder)
{
    gExifPreviewDecoder.store(decoder, std::memory_order_release);
}

sGetImageResult& GetImage(sGetImageResult& result, const QString& path, const IdCard* card, TBitmapEx& target,
                          const sGetImageOptions* options)
{
    result = sGetImageResult{};
    const sGetImageOptions defaults;
    const sGetImageOptions& o = options != nullptr ? *options : defaults;
    // When options are given they alone choose the code, even when eCodec is 0, which falls to
    // default and gives status 0.
    const uint32_t code = options != nullptr ? o.eCodec : (card != nullptr ? card->eCodecHash : 0u);
    Context c{path, card, target, o, result};
    switch (code) {
    case kPng:
        DecodePng(c);
        break;
    case kOwnLoader:
        DecodeWithOwnLoader(c);
        break;
    case kJpeg:
        WithPreview(c, DecodeJpeg);
        break;
    case kGif:
    case kWic:
        DecodeWithQt(c);
        break;
    case kPsdThumbnail:
        DecodePsdThumbnail(c);
        break;
    case kWicWithPreview:
        WithPreview(c, DecodeWithQt);
        break;
    case kExifPreview:
        DecodeExifPreview(c);
        break;
    case kHeif:
        DecodeHeif(c);
        break;
    // Three stages; each runs only when the one before did not load.
    case kPreviewShellWic:
        DecodeExifPreview(c);
        if (result.Status != 1)
            DecodeShellThumbnail(c);
        if (result.Status != 1)
            DecodeWithQt(c);
        break;
    case kFfmpeg:
        DecodeFfmpegImage(c);
        break;
    case kShell:
        DecodeShellThumbnail(c);
        break;
    default:
        // An unknown code returns a zeroed result, and CodecId is also 0 because no decoder called
        // Begin.
        return result;
    }
    // The cache is refreshed only after a successful load.
    if (result.Status == 1)
        target.UpdateCache();
    return result;
}

sGetImageResult& GetImage(sGetImageResult& result, TScanItem& item, TBitmapEx& target,
                          const sGetImageOptions* options)
{
    return GetImage(result, item.GetAnalysisPath(), item.Card, target, options);
}
