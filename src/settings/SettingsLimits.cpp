/*
 * Applies the record's numeric limits that other modules ask about: thread counts, accepted file
 * sizes and image sides, embedded-picture exclusions, portable-device retry time, and where the
 * main window opens. Each function reads the fields it needs with relaxed loads at the time of the
 * call, so a change on the main thread shows in the next call. None of them writes the record. The
 * window geometry combines the stored position and size with the current screens and keeps the
 * window on one of them.
 */
#include "settings/SettingsLimits.h"

#include "settings/Settings.h"

#include <algorithm>
#include <limits>

namespace {

// The fingerprints need this much of an image whatever the setting says.
constexpr int64_t kImageSideFloor = 24;

bool sidesLargeEnough(int64_t width, int64_t height)
{
    // A smaller or negative ImagePixelSizeMin still gives a floor of 24 pixels.
    const int64_t floor = std::max<int64_t>(kImageSideFloor, ReadSetting(Settings.ImagePixelSizeMin));
    return width >= floor && height >= floor;
}

int64_t overlapArea(const QRect& a, const QRect& b)
{
    const QRect common = a.intersected(b);
    // Widths and heights are multiplied as 64-bit, so a large screen area cannot overflow an int.
    return common.isEmpty() ? 0 : int64_t(common.width()) * common.height();
}

int64_t centreDistance(const QRect& a, const QRect& b)
{
    const QPoint d = a.center() - b.center();
    return int64_t(d.x()) * d.x() + int64_t(d.y()) * d.y();
}

// The screen the window overlaps most; among screens it misses, the one whose
// centre is nearest to its centre.
const QRect& bestScreenFor(const QRect& window, const QList<QRect>& screens)
{
    // Orders screens by overlap, then by nearness: with equal overlap, the farther centre counts
    // as worse, so max_element picks the nearest.
    const auto worse = [&window](const QRect& a, const QRect& b) {
        const int64_t areaA = overlapArea(window, a);
        const int64_t areaB = overlapArea(window, b);
        if (areaA != areaB)
            return areaA < areaB;
        return centreDistance(window, a) > centreDistance(window, b);
    };
    // The list must not be empty; StoredWindowGeometry returns before this call when it is.
    return *std::max_element(screens.cbegin(), screens.cend(), worse);
}

} // namespace

int32_t HighestOfferedThreadCount(int32_t logicalProcessors)
{
    // The offered maximum is the smaller of the processor count and NumMaxThreadsX32.
    return std::min(logicalProcessors, ReadSetting(Settings.NumMaxThreadsX32));
}

int32_t ScanThreadLimit(int32_t chosenIndex, int32_t logicalProcessors)
{
    // Index 0 means automatic: one thread per logical processor, and at least one when the count
    // is 0 or less.
    if (chosenIndex > 0)
        return chosenIndex;
    return std::max(1, logicalProcessors);
}

bool EmbeddedPictureExcluded(const QString& make, const QString& model)
{
    const QByteArray device = (make + QLatin1Char(':') + model + QLatin1Char('|')).toUtf8();
    // The device is found anywhere in ETDMM's text, so only the closing "|" and the ":" separate
    // it from its neighbours.
    return Settings.ETDMM.get().contains(device);
}

bool MediaFileSizeAccepted(TMediaKind kind, int64_t size)
{
    if (size == 0)
        return false;
    // 0 bytes is always refused, and -1, an unknown size, is always accepted.
    if (size == -1)
        return true;
    switch (kind) {
    case TMediaKind::Image:
        return size >= ReadSetting(Settings.ImageFileSizeMin) && size <= ReadSetting(Settings.ImageFileSizeMax);
    case TMediaKind::Video:
        return size >= ReadSetting(Settings.VideoFileSizeMin);
    case TMediaKind::Audio:
        return size >= ReadSetting(Settings.AudioFileSizeMin);
    }
    return true;
}

bool ImageDimensionsAccepted(int64_t width, int64_t height)
{
    // A header may state sides near 2^32 each, or more: their product is
    // never formed. Sides large enough are never 0, so the division holds.
    return sidesLargeEnough(width, height) && width <= ReadSetting(Settings.ImageResolutionMax) / height;
}

bool EmbeddedPictureLargeEnough(int64_t width, int64_t height)
{
    return sidesLargeEnough(width, height);
}

TSizeWindow PortableFileSizeWindow()
{
    const int32_t max = ReadSetting(Settings.FileSizeSlowMax);
    // A FileSizeSlowMax of 0 sets no upper bound.
    return {ReadSetting(Settings.FileSizeSlowMin), max == 0 ? std::numeric_limits<int64_t>::max() : int64_t(max)};
}

bool PortableDeviceRetryAllowed(int64_t elapsedMs)
{
    // WPDRetryDurationOnBusy is in seconds; with 3, retries stop at 3000 ms.
    return elapsedMs < int64_t(ReadSetting(Settings.WPDRetryDurationOnBusy)) * 1000;
}

bool PortableDeviceSearchRetryAllowed(int64_t waitedMs)
{
    constexpr int64_t kObjectsRetriedInFull = 5;
    // The search may wait five times the single-object retry duration.
    return waitedMs < kObjectsRetriedInFull * int64_t(ReadSetting(Settings.WPDRetryDurationOnBusy)) * 1000;
}

QRect StoredWindowGeometry(const QRect& current, const QList<QRect>& screens)
{
    QRect window = current;
    // -1 keeps the current position, and a width or height below 1 keeps the current size.
    if (const int32_t top = ReadSetting(Settings.AppliTop); top != -1)
        window.moveTop(top);
    if (const int32_t left = ReadSetting(Settings.AppliLeft); left != -1)
        window.moveLeft(left);
    if (const int32_t width = ReadSetting(Settings.AppliWidth); width >= 1)
        window.setWidth(width);
    if (const int32_t height = ReadSetting(Settings.AppliHeight); height >= 1)
        window.setHeight(height);
    if (screens.isEmpty())
        return window;
    // Both -1 means no stored position. On a 1920x1080 primary screen, the window shrinks to at
    // most 1728x972 and is centred there.
    if (ReadSetting(Settings.AppliTop) == -1 && ReadSetting(Settings.AppliLeft) == -1) {
        // Never placed by the user: the first screen is the primary one, and
        // a window larger than nine tenths of it would hide the desktop.
        const QRect& screen = screens.first();
        window.setWidth(std::min(window.width(), screen.width() * 9 / 10));
        window.setHeight(std::min(window.height(), screen.height() * 9 / 10));
        window.moveCenter(screen.center());
        return window;
    }
    // A window wholly inside any one screen is kept as stored.
    for (const QRect& screen : screens) {
        if (screen.contains(window))
            return window;
    }
    const QRect& screen = bestScreenFor(window, screens);
    window.setWidth(std::min(window.width(), screen.width()));
    window.setHeight(std::min(window.height(), screen.height()));
    // The window is no larger than the screen by now, so the clamp's upper end is never below its
    // lower end.
    window.moveLeft(std::clamp(window.left(), screen.left(), screen.left() + screen.width() - window.width()));
    window.moveTop(std::clamp(window.top(), screen.top(), screen.top() + screen.height() - window.height()));
    return window;
}
