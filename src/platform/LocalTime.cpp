#include "platform/LocalTime.h"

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

} // namespace platform
