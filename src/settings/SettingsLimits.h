#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <cstdint>

// What the general limits of key Misc mean to the modules that apply them.
// Each call reads the settings as they are at that moment.

// The highest thread count the main window offers besides 0 (which stands
// for one thread per logical processor): the smaller of the processor count
// and NumMaxThreadsX32. Negative: the list is empty.
int32_t HighestOfferedThreadCount(int32_t logicalProcessors);

// A scan's thread limit from the index chosen in that list. Index 0 stands
// for the processor count, and so does no choice at all (-1, the list being
// empty); never below 1.
int32_t ScanThreadLimit(int32_t chosenIndex, int32_t logicalProcessors);

// Whether a camera's pictures embedded in the EXIF data must not stand in
// for the image: "make:model|" occurs in ETDMM (case-sensitive; a device
// name that is the tail of an entry matches too).
bool EmbeddedPictureExcluded(const QString& make, const QString& model);

enum class TMediaKind { Image, Video, Audio };

// Whether a media search takes a file of `size` bytes: never an empty file,
// always one whose size is unknown (-1); images between ImageFileSizeMin and
// ImageFileSizeMax, videos and audio files from their minimum up. The bounds
// themselves are taken.
bool MediaFileSizeAccepted(TMediaKind kind, int64_t size);

// Whether an image of these pixel dimensions gets a fingerprint: both sides
// at least 24 and at least ImagePixelSizeMin, and width x height at most
// ImageResolutionMax.
bool ImageDimensionsAccepted(int64_t width, int64_t height);

// Whether a picture embedded in the EXIF data is large enough to stand in
// for its image: both sides at least 24 and at least ImagePixelSizeMin.
bool EmbeddedPictureLargeEnough(int64_t width, int64_t height);

// The sizes of files on portable devices a scan takes, copied into the scan
// at its start: FileSizeSlowMin up to FileSizeSlowMax (no bound for 0).
struct TSizeWindow {
    int64_t Min = 0;
    int64_t Max = 0;
    // Compared as unsigned numbers, as the bounds were meant to be.
    bool holds(int64_t size) const { return uint64_t(Min) <= uint64_t(size) && uint64_t(size) <= uint64_t(Max); }
};
TSizeWindow PortableFileSizeWindow();

// Whether a busy portable device is asked again, `elapsedMs` after the first
// attempt: while less than WPDRetryDurationOnBusy seconds have passed.
bool PortableDeviceRetryAllowed(int64_t elapsedMs);
// Whether a busy portable device is asked again once its busy answers were
// waited out `waitedMs` in all, over a whole search: while less than five
// times WPDRetryDurationOnBusy seconds, so that a device busy for good costs
// a search the retries of five objects, not those of each one.
bool PortableDeviceSearchRetryAllowed(int64_t waitedMs);

// The main window's geometry at its creation: `current` with each stored
// value (AppliLeft, AppliTop, AppliWidth, AppliHeight) that is not -1
// applied, then moved, and shrunk where it does not fit, onto the screen it
// overlaps most (or the nearest one) unless it lies wholly on one. A stored
// width or height below 1 keeps the current one. With no stored place it is
// centred on the first screen, at most nine tenths of it. No screens: no
// moving.
QRect StoredWindowGeometry(const QRect& current, const QList<QRect>& screens);
