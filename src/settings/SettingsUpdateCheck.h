#pragma once

#include <QString>

#include <compare>
#include <cstdint>

// The bookkeeping of the new-version check and of the install statistics.
// Times are seconds since 1970 UTC as the clock gives them; the registry
// keeps them in 32 bits (a time before 1970 counts as 0).

// A version text "major.minor" ("13.004"): split at the first "."; a text
// without one, or with a part that is not a number, is 0.0.
struct TVersionNumber {
    int32_t Major = 0;
    int32_t Minor = 0;
    auto operator<=>(const TVersionNumber&) const = default;
};
TVersionNumber ParseVersionNumber(const QString& text);

// The automatic check runs from the third start on (NumStarts > 2); the
// install statistics go on their own at the third start only.
bool AutomaticUpdateCheckAllowed();
bool InstallStatisticsDue();

// Whether more than 5 days have passed since LastCheckUpdate. The difference
// is taken in 32 bits as unsigned, so a LastCheckUpdate in the future (the
// clock was set back) makes the check due.
bool UpdateCheckDue(int64_t nowUtcSeconds);

// Records the check before the service is asked, so a failed request counts.
void MarkUpdateCheck(int64_t nowUtcSeconds);

// Whether an announced version is newer than the running version and than
// the last one shown (LastCheckUpdateVersion).
bool AnnouncedVersionIsNew(const QString& announced);
// The same, and a new one becomes the last shown: each announced version is
// shown once.
bool TakeAnnouncedVersion(const QString& announced);
