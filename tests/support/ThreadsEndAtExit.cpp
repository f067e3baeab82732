#include "support/ThreadsEndAtExit.h"

#include "platform/ProcessThreads.h"

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace zt::test {

namespace {

constexpr auto kEndBound = std::chrono::seconds(30);

// The media library's device watchers (the camera watcher runs a thread of
// its own) are started by Qt's media backend the first time a player is
// made, and Qt never stops them: the process would never be down to its
// main thread. They are stopped here, through the library the process has
// loaded already, and only when it has: a process that never played a sound
// loads nothing.
void stopMediaDeviceWatchers()
{
    void* const library = ::dlopen("libgstreamer-1.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return;
    struct List {
        void* data;
        List* next;
        List* prev;
    };
    using ListProviders = List* (*)(int minRank);
    using ProviderOf = void* (*)(void* factory);
    using IsStarted = int (*)(void* provider);
    using Stop = void (*)(void* provider);
    using Unref = void (*)(void* object);
    using FreeList = void (*)(List* list);
    const auto listProviders =
        reinterpret_cast<ListProviders>(::dlsym(library, "gst_device_provider_factory_list_get_device_providers"));
    const auto providerOf = reinterpret_cast<ProviderOf>(::dlsym(library, "gst_device_provider_factory_get"));
    const auto isStarted = reinterpret_cast<IsStarted>(::dlsym(library, "gst_device_provider_is_started"));
    const auto stop = reinterpret_cast<Stop>(::dlsym(library, "gst_device_provider_stop"));
    const auto unref = reinterpret_cast<Unref>(::dlsym(library, "gst_object_unref"));
    const auto freeList = reinterpret_cast<FreeList>(::dlsym(library, "gst_plugin_feature_list_free"));
    if (listProviders && providerOf && isStarted && stop && unref && freeList) {
        // Rank 1 and above: the factories a device monitor starts.
        List* const factories = listProviders(1);
        for (List* factory = factories; factory; factory = factory->next) {
            // The factory's one provider, the one the monitor started.
            void* const provider = providerOf(factory->data);
            if (!provider)
                continue;
            while (isStarted(provider))
                stop(provider);
            unref(provider);
        }
        freeList(factories);
    }
    ::dlclose(library);
}

[[maybe_unused]] void failUnlessEveryThreadEnded()
{
    stopMediaDeviceWatchers();
    const std::vector<platform::ProcessThread> left = platform::waitUntilOnlyThread(kEndBound);
    if (left.empty())
        return;
    std::fprintf(stderr, "%zu thread(s) still running %lld s after main returned:\n", left.size(),
                 static_cast<long long>(kEndBound.count()));
    for (const platform::ProcessThread& thread : left)
        std::fprintf(stderr, "    thread %d \"%s\"\n", int(thread.tid), thread.name.c_str());
    std::fflush(stderr);
    // Leaving from inside an exit handler: exit() may not be called again.
    std::_Exit(1);
}

} // namespace

// ThreadSanitizer keeps a thread of its own from the first thread started to
// the process's end, and its builds have no leak check to wait for.
#if defined(__SANITIZE_THREAD__)
#define ZT_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZT_THREAD_SANITIZER 1
#endif
#endif

void CheckAtExitThatEveryThreadEnded()
{
#ifndef ZT_THREAD_SANITIZER
    // Handlers and global destructors run in the reverse order of their
    // registration: this one, registered before Qt makes its globals, runs
    // after their destructors; LeakSanitizer's, registered when the process
    // started, runs after it.
    std::atexit(failUnlessEveryThreadEnded);
#endif
}

} // namespace zt::test
