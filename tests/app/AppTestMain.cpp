#include "support/ThreadsEndAtExit.h"

#include <QApplication>
#include <gtest/gtest.h>

// The web service's dialogs need widgets: a QApplication in place of the
// shared QCoreApplication, drawn off screen unless a platform is named.
int main(int argc, char** argv)
{
    zt::test::CheckAtExitThatEveryThreadEnded();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
