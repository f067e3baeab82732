#include "platform/LocalTime.h"

#include <algorithm>
#include <ctime>

namespace platform {

int64_t localOffsetAt(int64_t utcSeconds)
{
    const time_t t = time_t(utcSeconds);
    struct tm local {};
    if (::localtime_r(&t, &local) == nullptr)
        return 0;
    return int64_t(local.tm_gmtoff);
}

int64_t utcFromLocal(int64_t localSeconds)
{
    // The offset is looked up at a guess of the UTC time, then again at the
    // time that guess gives, so that a date near a change takes its own side.
    const int64_t guess = localSeconds - localOffsetAt(localSeconds);
    return localSeconds - localOffsetAt(guess);
}

int64_t LocalOffsetCache::offsetAt(int64_t utcSeconds)
{
    if (known_ && utcSeconds >= first_ && utcSeconds <= last_)
        return offset_;
    const int64_t offset = localOffsetAt(utcSeconds);
    const int64_t first = std::min(first_, utcSeconds);
    const int64_t last = std::max(last_, utcSeconds);
    // Unsigned, the width cannot overflow whatever the two ends.
    const bool widens = known_ && offset == offset_ && uint64_t(last) - uint64_t(first) <= uint64_t(kMaxSpanSeconds);
    if (widens) {
        first_ = first;
        last_ = last;
    } else {
        known_ = true;
        first_ = utcSeconds;
        last_ = utcSeconds;
        offset_ = offset;
    }
    return offset;
}

} // namespace platform
