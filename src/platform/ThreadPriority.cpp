#include "platform/ThreadPriority.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

pid_t currentThreadId()
{
    // gettid() is a system call every time, and the cache tables ask for the
    // id at every row they reach; a thread keeps its id for life. A child made
    // by fork() would inherit the cached value, but the program's children
    // exec at once and run none of its code.
    thread_local const pid_t id = ::gettid();
    return id;
}

NiceLevel niceLevelForPriority(int32_t priority)
{
    switch (priority) {
    case 0:
        return {true, 0};
    case 2:
        return {false, 5};
    case 3:
        return {false, 0};
    case 4:
        return {false, -5};
    case 5:
        return {false, -10};
    case 6:
        return {false, -15};
    default:
        return {false, 10};
    }
}

namespace {

bool setPolicy(pid_t tid, int policy)
{
    const int current = ::sched_getscheduler(tid);
    if (current == policy)
        return true;
    sched_param param{};
    param.sched_priority = 0;
    return ::sched_setscheduler(tid, policy, &param) == 0;
}

bool isPermissionError(int error)
{
    return error == EPERM || error == EACCES;
}

} // namespace

PriorityResult setThreadPriority(pid_t tid, int32_t priority)
{
    const NiceLevel level = niceLevelForPriority(priority);
    if (level.idle)
        return setPolicy(tid, SCHED_IDLE) ? PriorityResult::Applied : PriorityResult::Failed;

    // Leaving SCHED_IDLE first: the nice value only counts under SCHED_OTHER.
    if (!setPolicy(tid, SCHED_OTHER))
        return isPermissionError(errno) ? PriorityResult::Denied : PriorityResult::Failed;
    if (::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), level.nice) == 0)
        return PriorityResult::Applied;
    if (!isPermissionError(errno))
        return PriorityResult::Failed;
    if (level.nice < 0)
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), 0);
    return PriorityResult::Denied;
}

} // namespace platform
