#pragma once

#include <functional>

// The main thread is the thread of the application object: the only one that
// touches windows and message targets.
namespace platform {

bool isMainThread();

// Runs `work` on the main thread and waits for it to finish; on the main
// thread itself it runs at once. An exception thrown by `work` is rethrown
// here, in the caller. Never call it while holding a lock that main-thread
// code may take: the main thread would wait for the caller and the caller for
// the main thread. Throws std::logic_error when there is no application
// object.
void synchronize(const std::function<void()>& work);

} // namespace platform
