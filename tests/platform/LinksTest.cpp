/*
 * Tests platform::createSymbolicLink, createHardLink and createDesktopLink. Each returns 0 or a
 * numeric error code and leaves an existing name as it is. A symbolic link stores the target path
 * as given, and a hard link shares the target's inode. A desktop link writes a Link-type desktop
 * entry whose URL percent-encodes the target's bytes and whose Name uses the entry format's
 * escapes. The entry is checked byte for byte and, when installed, by desktop-file-validate.
 */
#include "platform/FileNames.h"
#include "platform/Links.h"
#include "support/FileTree.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace zt::test;

// Gives an empty array for a file that cannot be opened, so a missing file compares as empty
// instead of stopping the test.
QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(Links, SymbolicAndHardLinks)
{
    TempHome home;
    const QString target = home.path() + "/master.jpg";
    makeFile(target, "picture");

    const QString symbolic = home.path() + "/copy.jpg";
    EXPECT_EQ(platform::createSymbolicLink(target, symbolic), 0u);
    char buffer[4096] = {};
    // One byte of the zeroed buffer is kept back, so the link text stays null-terminated for
    // fromUtf8.
    ASSERT_GT(::readlink(QFile::encodeName(symbolic).constData(), buffer, sizeof buffer - 1), 0);
    EXPECT_EQ(QString::fromUtf8(buffer), target);
    EXPECT_EQ(platform::createSymbolicLink(target, symbolic), 183u) << "a taken name is never replaced";
    // A missing parent folder gives its own code, distinct from the one for a taken name.
    EXPECT_EQ(platform::createSymbolicLink(target, home.path() + "/no/such/link"), 3u);

    const QString hard = home.path() + "/second.jpg";
    EXPECT_EQ(platform::createHardLink(target, hard), 0u);
    struct stat a {}, b {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &a), 0);
    ASSERT_EQ(::stat(QFile::encodeName(hard).constData(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino);
    // A hard link to a missing file is refused with yet another code.
    EXPECT_EQ(platform::createHardLink(home.path() + "/missing.jpg", home.path() + "/third.jpg"), 2u);
}

TEST(Links, DesktopLinkEntry)
{
    TempHome home;
    const QString target = home.path() + "/Photos/Beach 1.jpg";
    const QString link = home.path() + "/Beach 1.desktop";
    ASSERT_EQ(platform::createDesktopLink(link, target, "Beach 1.jpg"), 0u);
    // The space in the target appears as %20 in the URL, but Name keeps it as written. The
    // expected icon matches the .jpg target.
    EXPECT_EQ(readBytes(link), "[Desktop Entry]\nVersion=1.0\nType=Link\nName=Beach 1.jpg\nURL=file://" +
                                   QFile::encodeName(home.path()) + "/Photos/Beach%201.jpg\nIcon=image-jpeg\n");

    // An existing .desktop file is refused with a code of its own and keeps its first content, as
    // the next check shows.
    EXPECT_EQ(platform::createDesktopLink(link, home.path() + "/other.png", "other.png"), 80u);
    EXPECT_TRUE(readBytes(link).contains("Beach%201.jpg")) << "an existing file is never replaced";

    // A missing parent folder fails the call and leaves no file behind.
    EXPECT_EQ(platform::createDesktopLink(home.path() + "/missing/x.desktop", target, "x"), 3u);
    EXPECT_FALSE(QFile::exists(home.path() + "/missing/x.desktop"));

    // Every byte of the target survives in the URL; the name stays valid UTF-8
    // with the entry's own escapes.
    const QString odd = platform::nameFromBytes(QFile::encodeName(home.path()) + "/a\xff\n.raw");
    const QString oddLink = home.path() + "/odd.desktop";
    ASSERT_EQ(platform::createDesktopLink(oddLink, odd, " x\tb\\\n"), 0u);
    const QByteArray entry = readBytes(oddLink);
    EXPECT_TRUE(entry.contains("\nName=\\sx\\tb\\\\\\n\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("/a%FF%0A.raw\n")) << entry.toStdString();
}

// The desktop's own checker accepts what the program writes.
TEST(Links, DesktopLinkPassesTheValidator)
{
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    TempHome home;
    // The targets cover a space, non-ASCII characters, a raw byte that is not text, and a name
    // without an extension.
    const QStringList targets = {home.path() + "/Photos/Beach 1.jpg", home.path() + "/Music/Ça va.mp3",
                                 platform::nameFromBytes(QFile::encodeName(home.path()) + "/raw\xfe.bin"),
                                 home.path() + "/noext"};
    int n = 0;
    for (const QString& target : targets) {
        const QString link = home.path() + QStringLiteral("/link%1.desktop").arg(++n);
        ASSERT_EQ(platform::createDesktopLink(link, target, target.mid(target.lastIndexOf('/') + 1)), 0u);
        QProcess check;
        check.start(validator, {link});
        // Allows the validator up to 30 seconds before failing the test.
        ASSERT_TRUE(check.waitForFinished(30000));
        EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString() << readBytes(link).toStdString();
        // The output must also be empty, so warnings fail the test even when the exit code is 0.
        EXPECT_TRUE(check.readAll().trimmed().isEmpty()) << "no warnings either";
    }
}

} // namespace
