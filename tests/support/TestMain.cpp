#include "support/PrivateBus.h"
#include "support/ThreadsEndAtExit.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// Every test executable gets a Qt application object, so that posted
// messages and timers have an event loop to be delivered by.
//
// Leaks are looked for by LeakSanitizer's own check at the process's very
// end, once the exit check has seen every thread leave. A look from inside
// main would count what a running thread still points to as held, and
// would be the only look: what the application object's end and the global
// destructors leave behind would never be seen.
int main(int argc, char** argv)
{
    zt::test::CheckAtExitThatEveryThreadEnded();
    zt::test::KeepOffTheMachinesBuses();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
