#pragma once

#include "settings/SettingsLimits.h"

#include <QString>

#include <cstdint>

// What the switches and codes of key Enable make their readers do. A code
// outside its table takes the table's "any other value" row. The web
// service's switches are in SettingsWebService.h; HashAlgo is read by the
// content hashes themselves.

// The priority code of the comparison workers (platform/ThreadPriority.h):
// STP 0 idle ... 6 time-critical; 7-255 name no level and count as 1.
int32_t WorkerPriorityCode();

// DbgCode 8513: missing texts show their number and scan tabs show a pool
// label (ScanDebugLabel).
bool DeveloperDisplaysOn();

// The scan tab's developer label: "GP" and the current pool's media kind
// (0 identical files, 1 images, 2 videos, 3 audio; negative: no pool, "-"),
// then "     # Threads: " and its worker count.
QString ScanDebugLabel(int32_t poolKind, int32_t workerThreads);

// VideoTutoForce 8513: forced video matches.
bool ForcedVideoMatchesOn();

// SkipHiddenDir: the "Search in hidden folders" option is offered only while
// it is 0, and a scan enters hidden folders only when that option is checked
// and offered.
bool HiddenFoldersOptionOffered();
bool ScanEntersHiddenFolders(bool bOptionChecked);

// JpegAlt: JPEG images are decoded for their fingerprint through libjpeg
// rather than FFmpeg.
bool JpegFingerprintThroughLibjpeg();

// NetEnumAlgo: 1 the share enumeration, 2 the server's resource listing,
// anything else lists no share.
enum class TShareListing { None, ShareEnum, ResourceEnum };
TShareListing ShareListing();

// SDGRefresh: which items the results grid's refresh-display command marks
// deleted (only with bit 0): bit 1 those whose file is gone, bit 2 those
// whose file changed since it was cached.
struct TRefreshChecks {
    bool bMarkMissing = false;
    bool bMarkChanged = false;
};
TRefreshChecks RefreshDisplayChecks();

// HeifCS: 1 only the library's decode call holds the HEIF lock, 2 the whole
// decoding of a file does; anything else takes no lock.
enum class THeifLock { None, DecodeCall, WholeFile };
THeifLock HeifLockScope();

// ThumbCachePhoto/Video/Audio: whether an item's thumbnail comes through
// the desktop's thumbnail cache: 3 always, 2 only for files on removable or
// remote storage, anything else never.
bool UseSystemThumbnailCache(TMediaKind kind, bool bRemovableOrRemote);

// ThumbMethodVideo 2: a video's thumbnail is taken from the frames decoded
// for its fingerprint.
bool VideoThumbnailFromFingerprintFrames();
