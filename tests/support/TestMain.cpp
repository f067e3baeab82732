#include "support/PrivateBus.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// Every test executable gets a Qt application object, so that posted
// messages and timers have an event loop to be delivered by.
int main(int argc, char** argv)
{
    zt::test::KeepOffTheMachinesBuses();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
