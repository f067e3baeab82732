#include "platform/OnlineProcessors.h"

#include <unistd.h>

namespace platform {

int32_t onlineProcessorCount()
{
    const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? int32_t(count) : 1;
}

} // namespace platform
