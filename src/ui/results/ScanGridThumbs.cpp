/*
 * Supplies the grid's file thumbnails while painting. Request decides for each file, from its
 * ThumbStatus, whether to draw a held bitmap, read the own cache under a per-paint budget, ask the
 * desktop cache, or hand a job to a worker thread through the push callback. Hold and Release keep
 * m_bitmapCount and the per-state tables in step with the bitmaps held. Drawable converts a held
 * bitmap for a given box, and Trim frees bitmaps far from the row being shown.
 */
#include "ui/results/ScanGridThumbs.h"

#include "decode/BitmapEx.h"
#include "filekinds/IdCardsCard.h"
#include "foundation/Logs.h"
#include "model/ScanItem.h"
#include "model/ScanItemGroupState.h"
#include "model/ScanItemMediaValues.h"
#include "model/ScanItemPaths.h"
#include "model/ScanItemThumbnails.h"
#include "platform/ImageFileBytes.h"
#include "platform/PlatformError.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <chrono>

namespace {

#define THUMB_LOG(function, message, level, dump) \
    ZT_LOG_AT(QStringLiteral("ScanGrid"), QString::fromLatin1(function), message, level, dump)

int32_t largerSide(const TScanItem& item)
{
    return std::max<int32_t>(ItemWidth(item), ItemHeight(item));
}

// Archive entries and device objects would have to be copied out before the
// desktop cache could be asked; that is the thread's work.
bool needsLocalCopy(const TScanItem& item)
{
    return item.ArchiveRef() || item.WpdRef();
}

QString desktopCachePath(TScanItem& item)
{
    // Linked items are looked up under their analysis path, all others under their own path.
    return item.Link() ? item.GetAnalysisPath() : GetItemPathFileName(item);
}

} // namespace

uint64_t ThumbSteadyMs()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

QImage LoadOwnCacheThumbnail(const TScanItem& item, int32_t side, QString& error)
{
    QByteArray bytes;
    try {
        // A read failure becomes the error text and a null image instead of an exception for the
        // caller.
        bytes = platform::readImageFileBytes(GetThumbnailPath(item));
    } catch (const platform::PlatformError& e) {
        error = QString::fromUtf8(e.what());
        return {};
    }
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    side = std::clamp(side, 1, kThumbBoxMax);
    const QSize box(side, side);
    // Only shrinks: an image that fits the box is read at its own size, and the scaled size never
    // drops below 1x1.
    if (size.isValid() && (size.width() > box.width() || size.height() > box.height()))
        reader.setScaledSize(size.scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    if (image.isNull())
        error = reader.errorString();
    return image;
}

TGridThumbnails::TGridThumbnails(TPush push, platform::WindowHandle window)
    : OwnCacheExists([](const TScanItem& item) { return ThumbnailExists(item); })
    , m_push(std::move(push))
    , m_window(window)
{
}

void TGridThumbnails::Hold(TGroupItemState& state, const QImage& image, bool alpha)
{
    // Releasing first keeps m_bitmapCount at one per held bitmap and drops any cached drawable of
    // the old one.
    Release(state);
    auto bitmap = std::make_shared<TBitmapEx>();
    bitmap->Assign(image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32));
    bitmap->SetPixelFormat(alpha ? pf32bit : pf24bit);
    state.Thumbnail = std::move(bitmap);
    ++m_bitmapCount;
}

QImage TGridThumbnails::Drawable(const TGroupItemState& state, const QSize& box)
{
    if (!state.Thumbnail)
        return {};
    // The drawable is reused only for the same box; a new box converts again from the bitmap.
    if (const auto found = m_drawn.constFind(&state); found != m_drawn.constEnd() && found->Box == box)
        return found->Image;
    QImage image = state.Thumbnail->ToQImage();
    if (image.width() > box.width() || image.height() > box.height())
        image = image.scaled(box.expandedTo(QSize(1, 1)), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    m_drawn.insert(&state, TDrawn{box, image});
    return image;
}

void TGridThumbnails::Release(TGroupItemState& state)
{
    m_readSide.remove(&state);
    m_drawn.remove(&state);
    if (!state.Thumbnail)
        return;
    state.Thumbnail.reset();
    --m_bitmapCount;
}

int32_t TGridThumbnails::Push(TScanItem& item, int32_t size, bool front)
{
    TGroupItemState& state = *item.GroupState;
    const uint8_t status = state.ThumbStatus.load();
    // Returns 1 and queues nothing for a file already queued or given up on. After
    // kThumbMaxAttempts tries, the file is marked failed.
    if (status == kThumbQueued || status == kThumbFailed)
        return 1;
    if (state.ThumbAttempts >= kThumbMaxAttempts) {
        state.ThumbStatus = kThumbFailed;
        return 1;
    }
    auto job = std::make_unique<TThumbnailJob>();
    job->Item = &item;
    job->Size = size;
    job->Window = m_window;
    job->StatusAtQueueing = status;
    job->AtFront = front;
    if (!needsLocalCopy(item))
        job->Path = desktopCachePath(item);
    // The status goes first: the thread may finish the job before Push
    // returns, and its answer must not be overwritten.
    state.ThumbStatus = kThumbQueued;
    TThumbnailJob* evicted = nullptr;
    // A refused push restores the earlier status. An accepted one passes the job's ownership to
    // the queue, counts an attempt, and undoes any job the queue evicted.
    if (m_push(job.get(), front, evicted) != 0) {
        state.ThumbStatus = status;
        return 1;
    }
    job.release();
    ++state.ThumbAttempts;
    Unqueue(evicted);
    return 0;
}

bool TGridThumbnails::TakeRead()
{
    if (m_readsLeft == INT32_MAX)
        return true;
    // The first read of a paint is always made, so that every paint helps.
    if (m_readsLeft <= 0 || (m_readsMade > 0 && Clock() - m_paintStart >= kReadMsPerPaint)) {
        // Records that at least one read was refused in this paint.
        m_deferred = true;
        return false;
    }
    --m_readsLeft;
    ++m_readsMade;
    return true;
}

void TGridThumbnails::Unqueue(TThumbnailJob* job)
{
    if (job == nullptr)
        return;
    TGroupItemState& state = *job->Item->GroupState;
    // The evicted job's file returns to the status it had before queueing, gets its attempt back,
    // and the job is deleted here.
    state.ThumbStatus = job->StatusAtQueueing;
    if (state.ThumbAttempts > 0)
        --state.ThumbAttempts;
    delete job;
}

void TGridThumbnails::ExtractOwnCache(TScanItem& item, int32_t side)
{
    TGroupItemState& state = *item.GroupState;
    side = std::clamp(side, 1, kThumbBoxMax);
    QString error;
    const QImage image = OwnCache(item, side, error);
    if (image.isNull()) {
        THUMB_LOG("ExtractThumbnailZtvCache", error, LOG_WARNING,
                  item.GetLogText(2) + QStringLiteral("  PathFilenameCacheThumbnail=") + GetThumbnailPath(item));
        state.ThumbStatus = kThumbFailed;
        Release(state);
        return;
    }
    Hold(state, image, item.Card->Transparent != 0);
    // The side read is recorded so Request can read the file again for a larger step.
    m_readSide.insert(&state, side);
}

int32_t TGridThumbnails::ExtractDesktopCache(TScanItem& item, int32_t thumbSize, bool front)
{
    const bool ownCache = item.UseWinThumbCache();
    // Own-cache files ask for the largest box. Others ask for the step size, lowered to the
    // image's larger side when that is known and smaller, so 256 becomes 120 for a 120x80 image.
    int32_t size = kThumbBoxMax;
    if (!ownCache) {
        size = thumbSize;
        const int32_t side = largerSide(item);
        if (side > 0 && side < size)
            size = side;
    }
    // Non-shell codecs go to the thread with size -1. Every push path returns 5 * Push + 2, which
    // is 2 when the job is queued and 7 when it is refused.
    if (item.Card->eCodecThumb != eCodecShellThumb)
        return 5 * Push(item, -1, front) + 2;
    if (ownCache || needsLocalCopy(item))
        return 5 * Push(item, size, front) + 2;
    TGroupItemState& state = *item.GroupState;
    const QString path = desktopCachePath(item);
    const TCachedThumbnail cached = DesktopCache(path, size);
    // Missing and low-quality entries fall through to the thread; a damaged one marks the file
    // failed at once.
    switch (cached.Result) {
    case TCachedThumbnail::Found:
        Hold(state, cached.Image, item.Card->Transparent != 0);
        state.ThumbStatus = kThumbSystemCache;
        return kThumbDrawn;
    case TCachedThumbnail::Damaged:
        state.ThumbStatus = kThumbFailed;
        THUMB_LOG("ExtractThumbnailWinThumb", QStringLiteral("Thumbnail extraction failed!"), LOG_VERBOSE,
                  QStringLiteral("\n") + item.GetLogText(2) + QStringLiteral("\nExtractFilename=") + path +
                      QStringLiteral("\nThumbnail=") + cached.EntryPath);
        return kThumbIcon;
    case TCachedThumbnail::Missing:
    case TCachedThumbnail::LowQuality:
        break;
    }
    return 5 * Push(item, size, front) + 2;
}

int32_t TGridThumbnails::Request(TScanItem& item, int32_t thumbSize, bool front)
{
    TGroupItemState& state = *item.GroupState;
    // Before the retry tick nothing is done at all.
    if (Clock() < state.ThumbRetryTick.load())
        return kThumbNotNow;
    if (item.ContentSize() == 0) {
        state.ThumbStatus = kThumbFailed;
        return kThumbIcon;
    }
    if (state.Thumbnail && item.Card->eCodecThumb == eCodecShellThumb &&
        state.ThumbStatus.load() == kThumbSystemCache) {
        const TBitmapEx& held = *state.Thumbnail;
        // A desktop-cache bitmap smaller than the step is dropped when the file is big enough for
        // more. MaxX 95 means 96 pixels, so at step 160 a 1000-pixel image is fetched again.
        if (std::max(held.MaxX, held.MaxY) + 1 < thumbSize && largerSide(item) >= thumbSize)
            Release(state);
    }
    // An own-cache bitmap read for a smaller step is read again at this one.
    if (state.Thumbnail && m_readSide.value(&state, kThumbBoxMax) < std::min(thumbSize, kThumbBoxMax) &&
        m_readsLeft > 0)
        Release(state);
    if (state.Thumbnail)
        return kThumbDrawn;
    // With no bitmap held, the status picks the source. Own-cache reads spend the paint's read
    // budget, and desktop-cache statuses are asked again and reported as drawn.
    switch (state.ThumbStatus.load()) {
    case kThumbNone:
        if (OwnCacheExists(item)) {
            if (!TakeRead())
                return kThumbNotNow;
            state.ThumbStatus = kThumbOwnCache;
            ExtractOwnCache(item, thumbSize);
            return kThumbDrawn;
        }
        return ExtractDesktopCache(item, thumbSize, front);
    case kThumbQueued:
        return kThumbPending;
    case kThumbFailed:
        return kThumbIcon;
    case kThumbShellBusy:
    case kThumbSystemCache:
        ExtractDesktopCache(item, thumbSize, front);
        return kThumbDrawn;
    case kThumbOwnCache:
        if (!TakeRead())
            return kThumbNotNow;
        ExtractOwnCache(item, thumbSize);
        return kThumbDrawn;
    default:
        return kThumbDrawn;
    }
}

void TGridThumbnails::Trim(int32_t itemRow, int32_t rowCount, const TRowFiles& rowFiles)
{
    // Frees up to kTrimBatch bitmaps starting from the end of the grid away from itemRow: from the
    // last row backwards when itemRow is in the upper half, else from row 1 forwards. Row 0 is
    // never visited. With 100 rows and itemRow 10, row 99 goes first.
    const bool upwards = itemRow < rowCount / 2;
    int32_t freed = 0;
    for (int32_t i = 1; i < rowCount && freed < kTrimBatch; ++i) {
        const std::vector<TScanItem*>* files = rowFiles(upwards ? rowCount - i : i);
        if (files == nullptr)
            continue;
        for (TScanItem* item : *files) {
            if (freed == kTrimBatch)
                break;
            if (item->GroupState && item->GroupState->Thumbnail) {
                Release(*item->GroupState);
                ++freed;
            }
        }
    }
}
