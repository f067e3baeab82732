#include "support/PrivateBus.h"

#include <QApplication>
#include <gtest/gtest.h>

// The whole-program tests build the main window in this process too: a
// QApplication, drawn off screen unless a platform is named.
int main(int argc, char** argv)
{
    zt::test::KeepOffTheMachinesBuses();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
