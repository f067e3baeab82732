#include "support/PrivateBus.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#define ZT_LEAK_CHECK_AT_END 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZT_LEAK_CHECK_AT_END 1
#endif
#endif
#ifdef ZT_LEAK_CHECK_AT_END
#include <sanitizer/lsan_interface.h>
#endif

// Every test executable gets a Qt application object, so that posted
// messages and timers have an event loop to be delivered by.
int main(int argc, char** argv)
{
    zt::test::KeepOffTheMachinesBuses();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
#ifdef ZT_LEAK_CHECK_AT_END
    // Leaks are looked for now, while Qt's own threads (the D-Bus
    // connections') still run: at exit one of them may be ending, its thread
    // data held by nothing but the thread's last steps, and be reported as
    // leaked one run in a few.
    __lsan_do_leak_check();
#endif
    return result;
}
