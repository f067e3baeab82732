#pragma once

// The results grid's thumbnail requests, made on the main thread while cells
// are painted. A file's thumbnail comes from the bitmap its group state
// holds, from the program's own thumbnail cache, from the desktop's
// thumbnail cache, or from a job for the grid's thumbnail thread, which
// reports back by a posted message. Nothing here decodes a file: the main
// thread only reads small cached pictures.

#include "decode/Thumbnail2Image.h"
#include "platform/Messages.h"

#include <QHash>
#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class TScanItem;
struct TGroupItemState;

// One request for the thumbnail thread.
struct TThumbnailJob {
    TScanItem* Item = nullptr;
    int32_t Size = -1; // the side asked for, or -1 for the decoder's own choice
    platform::WindowHandle Window{};
    uint8_t StatusAtQueueing = 0;
    // Asked for by a visible cell; look-ahead jobs make room for these.
    bool AtFront = false;
    // The file's path as the main thread knew it when queueing, so that a
    // rename meanwhile is no race; empty for archive entries and device
    // objects, which the thread copies out first.
    QString Path;
};

// The grid's own-cache thumbnails are read at most this large: a larger
// file, such as a HEIF thumbnail at screen size, is read at a reduced scale.
constexpr int32_t kThumbBoxMax = 512;
// The wait after the shell said it is still making the thumbnail.
constexpr uint64_t kThumbShellRetryMs = 250;
// A file's thumbnail is asked of the thread at most this many times.
constexpr uint8_t kThumbMaxAttempts = 2;

// Milliseconds of the process's steady clock.
uint64_t ThumbSteadyMs();

// The file's own-cache thumbnail fitted in a square of `side` (at most
// kThumbBoxMax), read at a reduced scale when larger; or a null image with
// `error` set when it cannot be read.
QImage LoadOwnCacheThumbnail(const TScanItem& item, int32_t side, QString& error);

// Draw results of the request side (RequestThumbnail).
enum : int32_t {
    kThumbDrawn = 0, // a bitmap is held, or nothing to draw now
    kThumbAccepted = 2, // a job was queued
    kThumbIcon = 3, // no thumbnail: the file-type icon
    kThumbPending = 5, // a job waits
    kThumbCacheFailed = 6, // the desktop cache could not be asked
    kThumbNotNow = 7, // retry time not reached, or the request was refused
};

class TGridThumbnails {
public:
    // Hands a job to the thread: 0 accepted, else refused (full, or the
    // thread never started). A refused job stays the caller's, and so does
    // a waiting job the queue handed back through `evicted` to make room.
    using TPush = std::function<int32_t(TThumbnailJob* job, bool atFront, TThumbnailJob*& evicted)>;

    TGridThumbnails(TPush push, platform::WindowHandle window);

    // Injected by tests; the real ones by default.
    std::function<uint64_t()> Clock = ThumbSteadyMs;
    std::function<TCachedThumbnail(const QString& path, int side)> DesktopCache = ReadCachedThumbnail;
    std::function<QImage(const TScanItem& item, int32_t side, QString& error)> OwnCache = LoadOwnCacheThumbnail;
    std::function<bool(const TScanItem& item)> OwnCacheExists;

    // The request side of a cell's paint at `thumbSize`: leaves a bitmap in
    // the file's group state when one can be had at once, else asks the
    // thread (at the queue's front with `front`). One of the results above.
    int32_t Request(TScanItem& item, int32_t thumbSize, bool front);
    // Queues a job for the file: 0 accepted, 1 not. The third request turns
    // the status to "no thumbnail".
    int32_t Push(TScanItem& item, int32_t size, bool front);

    // Own-cache reads one paint makes at most, and the time after which it
    // starts no further one: the cells left over keep their status and are
    // read by the next paint, which the grid asks for at once, so that no
    // paint waits long for the decoder.
    static constexpr int32_t kReadsPerPaint = 16;
    static constexpr uint64_t kReadMsPerPaint = 30;
    void BeginPaint(int32_t reads = kReadsPerPaint)
    {
        m_readsLeft = reads;
        m_readsMade = 0;
        m_deferred = false;
        m_paintStart = Clock();
    }
    // Ends the paint's count; true when a cell was left for the next paint.
    bool EndPaint()
    {
        m_readsLeft = INT32_MAX;
        return std::exchange(m_deferred, false);
    }

    // Loads the own-cache thumbnail into the group state, fitted in a square
    // of `side`; on failure the status becomes "no thumbnail".
    void ExtractOwnCache(TScanItem& item, int32_t side);
    // 0 when the desktop cache gave the bitmap, 3 or 6 on failure, else
    // 5 x (push answer) + 2.
    int32_t ExtractDesktopCache(TScanItem& item, int32_t thumbSize, bool front);

    // Trimming starts when a paint finds this many bitmaps held, and frees
    // at most kTrimBatch of them, the farthest from the row just drawn.
    static constexpr int32_t kTrimFrom = 51;
    static constexpr int32_t kTrimBatch = 10;
    // The files of a grid row (hidden ones too), or null for a row without
    // a group; rows run from 1 to rowCount - 1.
    using TRowFiles = std::function<const std::vector<TScanItem*>*(int32_t row)>;
    // From the far end of the grid as seen from `itemRow` (-1 when the file
    // drawn is not shown): the last row upwards when it lies in the upper
    // half, else the first row downwards. The statuses stay, so a later
    // paint reloads a freed thumbnail from its cache.
    void Trim(int32_t itemRow, int32_t rowCount, const TRowFiles& rowFiles);

    // Bitmaps held by the grid's files.
    int32_t BitmapCount() const { return m_bitmapCount; }
    // After the files' bitmaps were dropped elsewhere (the grid's refresh).
    void Recount(int32_t held)
    {
        m_bitmapCount = held;
        m_readSide.clear();
        m_drawn.clear();
    }
    void Hold(TGroupItemState& state, const QImage& image, bool alpha);
    void Release(TGroupItemState& state);
    // The held bitmap as painted into a box of `box`: converted and scaled
    // down once and kept until the bitmap goes, so that a paint only copies
    // pixels. Null when no bitmap is held.
    QImage Drawable(const TGroupItemState& state, const QSize& box);

private:
    // A waiting job the queue gave back: the file is as before its push.
    static void Unqueue(TThumbnailJob* job);
    // One own-cache read of this paint; false when none is left.
    bool TakeRead();

    TPush m_push;
    platform::WindowHandle m_window;
    int32_t m_bitmapCount = 0;
    int32_t m_readsLeft = INT32_MAX;
    bool m_deferred = false;
    int32_t m_readsMade = 0;
    uint64_t m_paintStart = 0;
    // The side own-cache bitmaps were read for, so that a larger step reads
    // them again at its size.
    QHash<const TGroupItemState*, int32_t> m_readSide;
    struct TDrawn {
        QSize Box;
        QImage Image;
    };
    QHash<const TGroupItemState*, TDrawn> m_drawn;
};
