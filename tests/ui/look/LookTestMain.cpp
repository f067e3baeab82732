#include "support/PrivateBus.h"
#include "support/ThreadsEndAtExit.h"

#include <QApplication>
#include <gtest/gtest.h>

// Widgets need a QApplication where the other test executables have a
// QCoreApplication. This main takes the place of the shared one: the linker
// only pulls that one from the support library when no main is defined here.
// The tests draw off screen wherever they run, test listing at build time
// included, unless a platform is named.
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
