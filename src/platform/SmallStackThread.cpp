/*
 * Starts a detached pthread with a chosen stack size, passing the body on the heap. runBody takes
 * ownership and frees it on the new thread once the body returns.
 */
#include "platform/SmallStackThread.h"

#include <pthread.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace platform {

namespace {

void* runBody(void* argument)
{
    const std::unique_ptr<std::function<void()>> body(static_cast<std::function<void()>*>(argument));
    (*body)();
    return nullptr;
}

} // namespace

bool startDetachedThread(std::size_t stackBytes, std::function<void()> body)
{
    pthread_attr_t attributes;
    if (::pthread_attr_init(&attributes) != 0)
        return false;
    ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    ::pthread_attr_setstacksize(&attributes, std::max<std::size_t>(stackBytes, PTHREAD_STACK_MIN));
    auto owned = std::make_unique<std::function<void()>>(std::move(body));
    pthread_t thread;
    const int result = ::pthread_create(&thread, &attributes, &runBody, owned.get());
    ::pthread_attr_destroy(&attributes);
    if (result != 0)
        return false;
    // Ownership passes to runBody only when the thread exists. On failure, owned still frees the
    // body here.
    owned.release();
    return true;
}

} // namespace platform
