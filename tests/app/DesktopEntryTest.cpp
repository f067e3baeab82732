#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

// The launcher's progress names the program by this entry, so desktops
// must accept it as it is installed.
TEST(DesktopEntry, PassesTheDesktopsValidator)
{
    const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    QProcess run;
    run.start(validator, {QStringLiteral(ZENTROVO_DESKTOP_ENTRY)});
    ASSERT_TRUE(run.waitForFinished(30000));
    EXPECT_EQ(run.exitCode(), 0) << run.readAll().toStdString();
    EXPECT_TRUE(QStringLiteral(ZENTROVO_DESKTOP_ENTRY).endsWith(QLatin1String("/zentrovo.desktop")));
}
