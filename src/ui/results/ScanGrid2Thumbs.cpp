/*
 * Runs the grid's thumbnail jobs on a TStackTh worker. PushJob counts each job in m_waiting and
 * queues it; a front job that finds the queue full evicts a look-ahead job. ProcessItem, on the
 * worker, takes ownership of the job and finds a readable path. Decode then picks a decoder from
 * the item's card and writes the result to the program's own cache. The status goes into the
 * item's GroupState before a ready message is posted, and a done message follows once no counted
 * job remains. TerminatedSet raises m_abort, the flag given to the lazily made FFmpeg decoder and
 * to the local-copy step.
 */
#include "ui/results/ScanGrid2Thumbs.h"

#include "decode/AVcodec.h"
#include "decode/AVcodecThumbnails.h"
#include "decode/AVcodecVideo.h"
#include "decode/BitmapEx.h"
#include "decode/BitmapExFit.h"
#include "decode/GetImage.h"
#include "decode/Heif.h"
#include "decode/MediaInfoRecord.h"
#include "decode/Thumbnail2Image.h"
#include "filekinds/IdCardsCard.h"
#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"
#include "metadata/MetadataAudio.h"
#include "metadata/MetadataImageExif.h"
#include "metadata/MetadataImageGraphic.h"
#include "model/ScanItem.h"
#include "model/ScanItemGroupState.h"
#include "model/ScanItemLocalCopy.h"
#include "model/ScanItemThumbnails.h"
#include "platform/Messages.h"
#include "platform/PngImage.h"
#include "settings/Settings.h"
#include "similarity/Videohash.h"
#include "ui/results/ScanGrid.h"

namespace {

constexpr uint32_t kCoverMask = 0x80000000u;
constexpr int kOwnSide = kThumbBoxMax;

#define THREAD_LOG(function, message, ...) \
    ZT_LOG_AT(QStringLiteral("ScanGrid2"), QString::fromLatin1(function), message, __VA_ARGS__)

int32_t desktopThumbnail(const QString& path, TBitmapEx* bitmap, platform::PngImage* png, int side)
{
    // GetThumbnail's 0 stays 0 and every other answer becomes 2, so this default never gives the
    // busy answer -1.
    return GetThumbnail(path, bitmap, png, side, side, nullptr) == 0 ? 0 : 2;
}

// Stored in the own cache: 4, or 5 when there was nothing to store.
uint8_t store(const TScanItem& item, TBitmapEx& picture, int32_t rotation, int width, int height)
{
    return MakeZtvCacheThumbnail(item, &picture, rotation, width, height) == 0 ? kThumbOwnCache : kThumbFailed;
}

// A camera file's embedded picture chosen for the own cache's box, cut to
// the image's own aspect ratio (previews often carry black bars) and turned
// upright: 4, or 0 when the file offers none that can be trusted.
uint8_t embeddedPreview(const TScanItem& item, const QString& path)
{
    TExif exif;
    if (exif.Open(path) != 0 || exif.Read() != 0)
        return 0;
    // Cameras listed in ETDMM store previews that do not show the picture.
    if (Settings.ETDMM.get().contains(exif.GetDeviceName() + '|'))
        return 0;
    const sPictureIFD* picture = exif.ChoosePicture(kOwnSide, kOwnSide, 0, 0);
    int32_t width = 0;
    int32_t height = 0;
    exif.GetSize(width, height);
    // Width and height are swapped for a 90 or 270 degree orientation, so they match the picture
    // as shown when the bars are cropped.
    if (IsRotation90or270(OrientationToAngle(uint8_t(exif.GetOrientation()), false)))
        std::swap(width, height);
    if (picture == nullptr || width == 0 || height == 0)
        return 0;
    auto bitmap = std::make_unique<TBitmapEx>();
    if (PictureToGraphic(*picture, *bitmap) != 0 || bitmap->Empty())
        return 0;
    const int32_t rotation = GetPictureRotation(*picture);
    // When CropPreviewBars returns an empty pointer, the uncropped bitmap is kept and stored.
    if (auto cropped = CropPreviewBars(*bitmap, width, height, IsRotation90or270(rotation)))
        bitmap = std::move(cropped);
    // The picture's rotation is undone: 90 is stored as 270, and the modulo keeps 0 at 0 instead
    // of 360.
    return store(item, *bitmap, (360 - rotation) % 360, kOwnSide, kOwnSide);
}

} // namespace

TStackExtractThumbnailTh::TStackExtractThumbnailTh(QSize screen)
    : TStackTh(kCapacity)
    , Shell(desktopThumbnail)
    , m_screen(screen)
{
}

TStackExtractThumbnailTh::~TStackExtractThumbnailTh()
{
    // m_avcodec is released only after Shutdown has returned.
    Shutdown();
    m_avcodec.reset();
    THREAD_LOG("~TStackExtractThumbnailTh", QStringLiteral("Delete Thumbnail extraction thread"), LOG_INFO);
}

int32_t TStackExtractThumbnailTh::PushJob(TThumbnailJob* job, bool atFront, TThumbnailJob*& evicted)
{
    evicted = nullptr;
    // Counted first: the worker may take the job before Push returns.
    ++m_waiting;
    int32_t answer = PUSH_FULL;
    if (atFront) {
        void* out = nullptr;
        answer = PushFrontEvicting(
            job, [](void* waiting) { return !static_cast<TThumbnailJob*>(waiting)->AtFront; }, out);
        evicted = static_cast<TThumbnailJob*>(out);
    } else {
        answer = Push(job, false, false);
    }
    // A refused push, or one that evicted a job, leaves the count as it was: one job in and, on
    // eviction, one out. For example, a full queue of 40 look-ahead jobs takes a visible cell's
    // job and hands one of them back.
    if (answer != PUSH_QUEUED || evicted != nullptr)
        --m_waiting;
    return answer;
}

void TStackExtractThumbnailTh::FreeItem(void* job)
{
    // Every job freed here was counted by PushJob, so the count drops with it.
    --m_waiting;
    delete static_cast<TThumbnailJob*>(job);
}

int32_t TStackExtractThumbnailTh::InitThread()
{
    // No hook, or a hook that answers true, lets the worker start; 1 reports the failure to
    // TStackTh.
    if (!StartHook || StartHook())
        return 0;
    THREAD_LOG("OnEnterRun", QStringLiteral("Thumbnail extraction could not start!"), LOG_WARNING,
               QStringLiteral("Thumbnail extraction not possible!"));
    return 1;
}

void TStackExtractThumbnailTh::TerminatedSet()
{
    // m_abort is the flag that TAVcodec and CacheFile4Analysis were given, and it is raised before
    // the base class handles termination.
    m_abort = true;
    TStackTh::TerminatedSet();
}

uint8_t TStackExtractThumbnailTh::ShellThumbnail(const TThumbnailJob& job, const QString& path)
{
    const TScanItem& item = *job.Item;
    // The desktop's cache is only read, so what had to be made goes to the
    // program's own cache: with its alpha as PNG, else through a bitmap.
    const bool transparent = item.Card->Transparent != 0;
    platform::PngImage png;
    TBitmapEx bitmap;
    // A transparent file fills only the PNG and an opaque one only the bitmap; the other pointer
    // is null.
    const int32_t answer = Shell(path, transparent ? nullptr : &bitmap, transparent ? &png : nullptr, kOwnSide);
    if (answer == -1) {
        // The retry time is Clock() plus kThumbShellRetryMs, kept in the item's GroupState next to
        // the busy status.
        job.Item->GroupState->ThumbRetryTick = Clock() + kThumbShellRetryMs;
        return kThumbShellBusy;
    }
    if (answer != 0)
        return kThumbFailed;
    if (transparent)
        return SaveThumbnailPng(item, &png) == 0 ? kThumbOwnCache : kThumbFailed;
    return store(item, bitmap, 0, kOwnSide, kOwnSide);
}

uint8_t TStackExtractThumbnailTh::Decode(const TThumbnailJob& job, const QString& path)
{
    TScanItem& item = *job.Item;
    const IdCard& card = *item.Card;
    uint32_t decoder = card.eCodecThumb;
    // The shell was still busy with this file: another decoder of the card
    // gets its turn.
    if (job.StatusAtQueueing == kThumbShellBusy && decoder == eCodecShellThumb) {
        // Example: a card whose thumb and hash decoders are both the shell falls through to its
        // viewer decoder.
        decoder = card.eCodecHash;
        if (decoder == eCodecShellThumb)
            decoder = card.eCodecViewer;
    }
    switch (decoder) {
    case 0:
    case eCodecNoThumb:
        return kThumbFailed;
    case eCodecHeif: {
        TBitmapEx bitmap;
        if (heif::Decode(path, bitmap, pf24bit) != 0)
            return kThumbFailed;
        // HEIF pictures are stored at the screen size given to the constructor, not at kOwnSide.
        return store(item, bitmap, 0, m_screen.width(), m_screen.height());
    }
    case eCodecCameraRaw: {
        // A status of 0 from embeddedPreview means no usable preview, so the shell is tried next.
        if (const uint8_t status = embeddedPreview(item, path); status != 0)
            return status;
        // The shell's thumbnail is the last resort here: no second try.
        TBitmapEx bitmap;
        if (Shell(path, &bitmap, nullptr, kOwnSide) != 0)
            return kThumbFailed;
        return store(item, bitmap, 0, kOwnSide, kOwnSide);
    }
    case eCodecShellThumb:
        return ShellThumbnail(job, path);
    case eCodecAudioTags: {
        TMetadataAudio reader;
        MediaInfoRecord record;
        if (reader.OpenFile(path, card.FF) != 0 || reader.Read(kCoverMask, record) != 0 || !record.Cover)
            return kThumbFailed;
        return store(item, *record.Cover, 0, kOwnSide, kOwnSide);
    }
    case eCodecFFmpeg:
        // Made on first use: it throws when the FFmpeg libraries are missing,
        // which then fails only the jobs that need them.
        if (!m_avcodec) {
            // m_abort is passed to the decoder so that raising it in TerminatedSet reaches the
            // decoder as well.
            m_avcodec = std::make_unique<TAVcodec>(&m_abort);
            // Its frame check picks the frame a thumbnail shows.
            m_avcodec->VideoHash = std::make_unique<TVideoHasher>();
            m_avcodec->ScreenWidth = m_screen.width();
            m_avcodec->ScreenHeight = m_screen.height();
        }
        switch (IdCardKind(card)) {
        case FT_IMAGE:
            // ProcessImage and ProcessVideo write the cache themselves; only their result code is
            // turned into a status.
            return m_avcodec->ProcessImage(item, true, false, nullptr, nullptr) == 0 ? kThumbOwnCache : kThumbFailed;
        case FT_VIDEO: {
            sVideoInfo info;
            return m_avcodec->ProcessVideo(item, info, false, true, 0) == 0 ? kThumbOwnCache : kThumbFailed;
        }
        case FT_AUDIO: {
            MediaInfoRecord record;
            // An audio cover comes back in the record and is stored like any other bitmap.
            if (m_avcodec->ProcessMetadata(item, record, kCoverMask) != 0 || !record.Cover)
                return kThumbFailed;
            return store(item, *record.Cover, 0, kOwnSide, kOwnSide);
        }
        default:
            return kThumbFailed;
        }
    default: {
        // A decoder without a case of its own makes a thumbnail only when the card is an image,
        // read through GetImage with the card's viewer codec. Status 1 is the only success.
        if (IdCardKind(card) != FT_IMAGE)
            return kThumbFailed;
        sGetImageOptions options;
        options.eCodec = card.eCodecViewer;
        TBitmapEx picture;
        sGetImageResult result;
        GetImage(result, path, &card, picture, &options);
        if (result.Status != 1)
            return kThumbFailed;
        return store(item, picture, 0, kOwnSide, kOwnSide);
    }
    }
}

void TStackExtractThumbnailTh::ProcessItem(void* raw)
{
    // Once taken, the job no longer counts as waiting, so the count excludes it while it decodes.
    --m_waiting;
    // The unique_ptr deletes the job on every path, exceptions included.
    std::unique_ptr<TThumbnailJob> job(static_cast<TThumbnailJob*>(raw));
    TScanItem& item = *job->Item;
    uint8_t status = kThumbFailed;
    try {
        if (BeforeDecode)
            BeforeDecode(*job);
        // An empty job path means the path comes from CacheFile4Analysis, which is also handed
        // m_abort.
        const QString path = job->Path.isEmpty() ? CacheFile4Analysis(item, true, &m_abort) : job->Path;
        status = Decode(*job, path);
    } catch (const ExceptionEx& e) {
        ZT_LOG_EXCEPTION(e);
        status = kThumbFailed;
    } catch (const std::exception& e) {
        THREAD_LOG("ProcessItem", QString::fromUtf8(e.what()), LOG_WARNING, item.GetLogText(2));
        status = kThumbFailed;
    }
    // The status is written before the message is posted, so the handler reads the final value;
    // the item's address travels as the first message parameter.
    item.GroupState->ThumbStatus = status;
    platform::postMessage(job->Window, WM_GridThumbnailReady, reinterpret_cast<uintptr_t>(&item), 0);
    // Zero means no counted job is queued after this one, so the grid is told the run is done.
    if (m_waiting.load() == 0)
        platform::postMessage(job->Window, WM_GridThumbnailsDone, 0, 0);
}
