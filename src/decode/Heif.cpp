/*
 * Wraps a libheif that is loaded at run time. LoadRessources fills the entry-point table gLib and
 * publishes gLoaded, and each public call checks gLoaded first, answering 1 when the library is
 * absent. A Session owns the context, handle and image of one call and releases them on every
 * exit. GetInfo reports size and turn, reading the turn through the library's item-property
 * functions when present and otherwise from the file's own boxes via ReadHeifItemTransform. Decode
 * and DecodeToImage share DecodeRows, which opens and decodes the primary picture under the lock
 * scope from HeifLockScope and hands its interleaved rows to a converter into a TBitmapEx or a
 * QImage.
 */
#include "decode/Heif.h"

#include "decode/HeifBoxes.h"
#include "decode/MediaInfoRecord.h"
#include "foundation/Logs.h"
#include "platform/FileNames.h"
#include "platform/HeifLibrary.h"
#include "platform/ImageFileBytes.h"
#include "platform/PictureMemory.h"
#include "platform/PictureShrink.h"
#include "settings/SettingsSwitches.h"

#include <atomic>
#include <mutex>
#include <new>
#include <optional>
#include <vector>

namespace heif {

namespace {

constexpr int kColourSpaceRgb = 1;
constexpr int kChromaRgb = 10;
constexpr int kChromaRgba = 11;
constexpr int kChannelInterleaved = 10;
// Capacity of the id array; transform properties beyond the first ten are not examined.
constexpr int kMaxTransformProperties = 10;
constexpr int kRotationProperty = 1;
// The `meta` box comes before the picture data in the files we meet; the
// head of the file is enough to read the turn.
constexpr qsizetype kBoxHeadBytes = 1 << 20;

// Filled before gLoaded is stored true with release, so a reader that acquires true sees the
// filled table.
platform::HeifEntryPoints gLib;
std::atomic<bool> gLoaded{false};
// One mutex serves both lock scopes; a call takes it at most once, because the scope is a single
// value.
std::mutex gHeifLock;

void Log(const char* function, const QString& message, const QString& detail, int32_t level, int32_t code = -1)
{
    ZT_LOG_AT(QStringLiteral("heif"), QLatin1String(function), message, level, detail, code);
}

bool Failed(const char* function, const heif_error& error)
{
    // Any nonzero code counts as a failure and is logged as a warning.
    if (error.code == 0)
        return false;
    Log(function, QStringLiteral("LibHeif Failed!!!"), QStringLiteral("err.code=%1").arg(error.code), LOG_WARNING);
    return true;
}

// Releases what one call obtained, whatever path it leaves by.
struct Session {
    heif_context* Context = nullptr;
    heif_image_handle* Handle = nullptr;
    heif_image* Image = nullptr;
    ~Session()
    {
        // Released in reverse order of acquisition, and null members are skipped, so a session
        // that failed halfway frees only what it obtained.
        if (Image != nullptr)
            gLib.heif_image_release(Image);
        if (Handle != nullptr)
            gLib.heif_image_handle_release(Handle);
        if (Context != nullptr)
            gLib.heif_context_free(Context);
    }

    // Reads the file by its own bytes, so a name in any encoding is found.
    bool Open(const char* function, const QString& path)
    {
        Context = gLib.heif_context_alloc();
        // Returns false and leaves the rest null; the destructor frees whatever was allocated.
        if (Context == nullptr)
            return false;
        const QByteArray name = platform::nameToBytes(path);
        if (Failed(function, gLib.heif_context_read_from_file(Context, name.constData(), nullptr)))
            return false;
        return !Failed(function, gLib.heif_context_get_primary_image_handle(Context, &Handle));
    }
};

// The counter-clockwise quarter turns of the primary picture, -1 without
// a rotation property.
int32_t LibraryQuarterTurns(const Session& s)
{
    const uint32_t item = gLib.heif_image_handle_get_item_id(s.Handle);
    uint32_t ids[kMaxTransformProperties] = {};
    const int n = gLib.heif_item_get_transformation_properties(s.Context, item, ids, kMaxTransformProperties);
    // Bounded by both the library's count and the array, so a count above ten reads no further
    // than the array.
    for (int i = 0; i < n && i < kMaxTransformProperties; ++i) {
        if (gLib.heif_item_get_property_type(s.Context, item, ids[i]) == kRotationProperty)
            return gLib.heif_item_get_property_transform_rotation_ccw(s.Context, item, ids[i]);
    }
    return -1;
}

} // namespace

int LoadRessources(const char* soname)
{
    QString error;
    // A null soname selects the platform default library.
    const int answer = platform::loadHeifLibrary(soname != nullptr ? soname : platform::kHeifSoname, gLib, error);
    if (answer == 1) {
        gLoaded.store(false, std::memory_order_release);
        Log("LoadRessources", QStringLiteral("Heic dll loading failed!!!"), error, LOG_ERROR);
        return 1;
    }
    if (answer == 2) {
        gLoaded.store(false, std::memory_order_release);
        Log("LoadRessources", QStringLiteral("Heic dll loading failed!!!"),
            QStringLiteral("Missing function (GetProcAddress)"), LOG_ERROR);
        return 2;
    }
    Log("LoadRessources", QStringLiteral("Heic dll loading successful"),
        QStringLiteral("heif.dll version:") + QString::fromUtf8(gLib.heif_get_version()), LOG_INFO);
    gLoaded.store(true, std::memory_order_release);
    return 0;
}

int GetInfo(const QString& path, MediaInfoRecord& record)
{
    if (!gLoaded.load(std::memory_order_acquire))
        return 1;
    // Any exception, including a failed allocation, becomes 3.
    try {
        Session s;
        if (!s.Open("GetInfo", path))
            return 3;
        // The handle's size is the picture as shown, already turned.
        const int w = gLib.heif_image_handle_get_width(s.Handle);
        const int h = gLib.heif_image_handle_get_height(s.Handle);
        // -1 means no turn is known. On the library path boxes stays default, so bSizeFound is
        // false there.
        int32_t r = -1;
        THeifItemTransform boxes;
        if (gLib.HasItemProperties()) {
            r = LibraryQuarterTurns(s);
        } else {
            const QByteArray head = platform::readImageFileHead(path, kBoxHeadBytes);
            if (ReadHeifItemTransform(reinterpret_cast<const uint8_t*>(head.constData()), uint64_t(head.size()),
                                      boxes) &&
                boxes.bRotationFound)
                r = boxes.QuarterTurns;
        }
        // Stored 4000x3000 turned once shows as 3000x4000 in the handle; the record gets
        // 4000x3000, either from ispe or by swapping the handle's h and w.
        const bool sideways = r == 1 || r == 3;
        if (sideways && boxes.bSizeFound) {
            record.Width = int32_t(boxes.StoredWidth);
            record.Height = int32_t(boxes.StoredHeight);
        } else {
            record.Width = sideways ? h : w;
            record.Height = sideways ? w : h;
        }
        // A turn outside the four quarter turns is no turn at all.
        record.Rotation = (r >= 1 && r <= 3) ? 90 * r : 0;
        record.BitsPerPixel = 24;
        return 0;
    } catch (...) {
        return 3;
    }
}

namespace {

// Decodes the primary picture into interleaved rows of `chroma` under the
// HEIF lock HeifCS asks for, and hands them to `take` (plane, stride,
// width, height), which answers the result.
template <typename Take>
int DecodeRows(const QString& path, int chroma, Take take)
{
    // WholeFile holds the mutex over open, decode and conversion; DecodeCall holds it only around
    // heif_decode_image; any other scope takes no lock. defer_lock lets each lock object exist
    // without locking.
    const THeifLock scope = HeifLockScope();
    std::unique_lock<std::mutex> wholeFile(gHeifLock, std::defer_lock);
    if (scope == THeifLock::WholeFile)
        wholeFile.lock();
    try {
        Session s;
        if (!s.Open("Decode", path))
            return 3;
        {
            std::unique_lock<std::mutex> decodeCall(gHeifLock, std::defer_lock);
            if (scope == THeifLock::DecodeCall)
                decodeCall.lock();
            // The decoded image is stored in the session, so its destructor releases it on every
            // exit path.
            const heif_error error = gLib.heif_decode_image(s.Handle, &s.Image, kColourSpaceRgb, chroma, nullptr);
            if (Failed("Decode", error))
                return 3;
        }
        const int w = gLib.heif_image_get_width(s.Image, kChannelInterleaved);
        const int h = gLib.heif_image_get_height(s.Image, kChannelInterleaved);
        int stride = 0;
        const uint8_t* plane = gLib.heif_image_get_plane_readonly(s.Image, kChannelInterleaved, &stride);
        if (plane == nullptr || w <= 0 || h <= 0)
            return 3;
        return take(plane, stride, w, h);
    } catch (const std::bad_alloc&) {
        Log("Decode", QStringLiteral("LibHeif Failed!!!"), QStringLiteral("EOutOfResource"), LOG_WARNING);
        return 3;
    } catch (...) {
        return 3;
    }
}

} // namespace

int Decode(const QString& path, TBitmapEx& bitmap, TPixelFormat format)
{
    if (!gLoaded.load(std::memory_order_acquire))
        return 1;
    // The format is checked before the file is opened, so an unsupported format costs no decoding.
    if (format != pf24bit && format != pf32bit)
        return 2;
    return DecodeRows(path, format == pf24bit ? kChromaRgb : kChromaRgba,
                      [&](const uint8_t* plane, int stride, int w, int h) {
                          // The format and size are set and UpdateCache runs before ScanBase,
                          // RowStride and MaxY are read below.
                          bitmap.SetPixelFormat(format);
                          bitmap.SetSize(w, h);
                          bitmap.UpdateCache();
                          const int bytes = format == pf24bit ? 3 : 4;
                          for (int y = 0; y < h; ++y) {
                              const uint8_t* source = plane + ptrdiff_t(y) * stride;
                              // Source row y is written at row MaxY - y from ScanBase; for h = 3,
                              // row 0 goes to row 2 and row 2 to row 0.
                              uint8_t* target = bitmap.ScanBase + ptrdiff_t(bitmap.MaxY - y) * bitmap.RowStride;
                              for (int x = 0; x < w; ++x, source += bytes, target += bytes) {
                                  // The library's R, G, B order is written as B, G, R, and alpha
                                  // is copied unchanged when four bytes are used.
                                  target[0] = source[2];
                                  target[1] = source[1];
                                  target[2] = source[0];
                                  if (bytes == 4)
                                      target[3] = source[3];
                              }
                          }
                          return 0;
                      });
}

int DecodeToImage(const QString& path, QImage& picture, const std::function<QSize(QSize)>& shrinkTo)
{
    if (!gLoaded.load(std::memory_order_acquire))
        return 1;
    return DecodeRows(path, kChromaRgb, [&](const uint8_t* plane, int stride, int w, int h) {
        // Without shrinkTo the full size is used; a size that is empty or larger in either side
        // gives 3 before any picture is made.
        const QSize size = shrinkTo ? shrinkTo(QSize(w, h)) : QSize(w, h);
        if (size.isEmpty() || size.width() > w || size.height() > h)
            return 3;
        picture = platform::newPicture(size.width(), size.height(), QImage::Format_RGB32);
        if (picture.isNull())
            return 3;
        const bool shrinking = size != QSize(w, h);
        // Shrunk, each row passes through one row of 32-bit pixels.
        std::vector<uint32_t> band(shrinking ? size_t(w) : 0);
        std::optional<platform::PictureShrinker> shrinker;
        if (shrinking)
            shrinker.emplace(picture, w, h);
        for (int y = 0; y < h; ++y) {
            const uint8_t* source = plane + ptrdiff_t(y) * stride;
            auto* target = shrinking ? band.data() : reinterpret_cast<uint32_t*>(picture.scanLine(y));
            for (int x = 0; x < w; ++x, source += 3)
                target[x] = 0xFF000000u | uint32_t(source[0]) << 16 | uint32_t(source[1]) << 8 | source[2];
            // The shrinker receives each of the h source rows once, in order.
            if (shrinking)
                shrinker->AddRow(reinterpret_cast<const uint8_t*>(band.data()));
        }
        return 0;
    });
}

} // namespace heif
