/*
 * Checks the permission grant helper on POSIX files. A grant on an owner-only file or folder must
 * report success and leave the mode bits as they were. A grant on a missing path must report
 * failure and write exactly one formatted error record to the captured log. The fixture keeps a
 * temporary folder and a log capture alive for each test.
 */
#include "foundation/LibGenPermissions.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

uint32_t modeOf(const QString& path)
{
    struct stat st {};
    // Only the permission bits (07777) of st_mode are kept. A path that cannot be read with stat
    // gives 0, which none of the checks here expects.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Installs a plain logger as the process-wide one for the test's life.
class WithLogger : public ::testing::Test {
protected:
    QTemporaryDir dir;
    zt::test::LogCapture log{2};
};

// The program's files stay private to their owner: a grant must never open
// the cache or the log to other accounts.
TEST_F(WithLogger, GrantSucceedsWithoutWideningPermissions)
{
    const QString file = dir.path() + QStringLiteral("/table.dbl");
    // The open creates an empty file, which chmod then narrows to 0600.
    QFile(file).open(QIODevice::WriteOnly);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0600), 0);
    const QString folder = dir.path() + QStringLiteral("/DB");
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0700), 0);

    // The helper returns false on success, so EXPECT_FALSE checks that the grant worked; the mode
    // is then read back to show it did not change.
    EXPECT_FALSE(ExtendUsersGroupRights(file));
    EXPECT_EQ(modeOf(file), 0600u);
    EXPECT_FALSE(ExtendUsersGroupRights(folder));
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_FALSE(log.text().contains(QStringLiteral("Set permission error")));
}

TEST_F(WithLogger, FailureIsLoggedOnceAndReported)
{
    const QString missing = dir.path() + QStringLiteral("/missing");
    EXPECT_TRUE(ExtendUsersGroupRights(missing));
    // With an empty name the call returns 87 at once and logs nothing, so the count below stays at
    // one.
    EXPECT_EQ(AddAceToObjectsSecurityDescriptor(QString(), Trustee::BuiltinUsers, GENERIC_ALL, GRANT_ACCESS), 87u)
        << "no name: no log";

    const QString text = log.text();
    // The single record comes from the missing path. It gives the module, the function, the
    // description, the system error with its message, and a dump naming the path and the trustee,
    // with CRLF line ends.
    EXPECT_EQ(text.count(QStringLiteral("Set permission error")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("  File:\"LibGen\"  Ln:")));
    EXPECT_TRUE(text.contains(QStringLiteral("Fct:\"AddAceToObjectsSecurityDescriptor\"\r\nDesc: Set permission "
                                             "error\r\nGetLastError()=0x2: The system cannot find the file "
                                             "specified.\r\nDump: [%1 <= BUILTIN\\Users]\r\n")
                                  .arg(missing)));
    EXPECT_TRUE(text.contains(QStringLiteral("[Error]  Id:2 ")));
}

} // namespace
