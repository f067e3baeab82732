#include "support/PrivateBus.h"
#include "support/ThreadsEndAtExit.h"

#include <QApplication>
#include <gtest/gtest.h>

// What the desktop's libraries keep for the life of a process that played a
// sound or used the buses: the same list as system-leaks.supp, which the
// programs these tests start are given.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libpulse.so\nleak:libdbus-1.so\nleak:libglib-2.0.so\n";
}

// The whole-program tests build the main window in this process too: a
// QApplication, drawn off screen unless a platform is named.
int main(int argc, char** argv)
{
    zt::test::CheckAtExitThatEveryThreadEnded();
    zt::test::KeepOffTheMachinesBuses();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
