#include "platform/ArchiveTool.h"
#include "platform/DefaultPrograms.h"
#include "platform/DesktopBuses.h"
#include "platform/FileNames.h"
#include "platform/Locations.h"
#include "platform/XdgSearchFolders.h"
#include "platform/MimeGlobs.h"
#include "platform/UserDirs.h"
#include "support/ByteNamedTempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Every folder the program derives from the home, and every file it reads
// there, when the home's name is no UTF-8 (Latin-1 "hé me"): each must name
// the very bytes on the disk.
namespace {

using platform::nameFromBytes;
using platform::nameToBytes;

void makeFolders(const QByteArray& path)
{
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1))
        ::mkdir(path.left(slash).constData(), 0755);
    ::mkdir(path.constData(), 0755);
}

void writeFile(const QByteArray& path, const QByteArray& content, mode_t mode = 0644)
{
    makeFolders(path.left(path.lastIndexOf('/')));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
    ::close(fd);
}

class ByteNamedHome : public ::testing::Test {
protected:
    ByteNamedHome()
    {
        for (const char* name : {"XDG_DATA_DIRS", "XDG_CONFIG_DIRS", "XDG_CURRENT_DESKTOP", "PATH",
                                 "DBUS_SESSION_BUS_ADDRESS"}) {
            const char* value = std::getenv(name);
            saved_[name] = value ? std::optional<QByteArray>(value) : std::nullopt;
        }
        // The system's folders are in the home too, so that only the test's
        // files are found.
        ::setenv("XDG_DATA_DIRS", (home.bytes() + "/sys \xE9").constData(), 1);
        ::setenv("XDG_CONFIG_DIRS", (home.bytes() + "/etc \xE9").constData(), 1);
        ::unsetenv("XDG_CURRENT_DESKTOP");
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    ~ByteNamedHome() override
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->constData(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

    zt::test::ByteNamedTempHome home{"h\xE9 me"};

private:
    std::map<std::string, std::optional<QByteArray>> saved_;
};

TEST_F(ByteNamedHome, EveryFolderKeepsTheHomesBytes)
{
    const QByteArray h = home.bytes();
    const struct {
        const char* what;
        std::function<QString()> folder;
        QByteArray expected;
    } cases[] = {
        {"home", platform::homeDir, h},
        {"data home", platform::xdgDataHome, h + "/.local/share"},
        {"config home", platform::xdgConfigHome, h + "/.config"},
        {"cache home", platform::xdgCacheHome, h + "/.cache"},
        {"working folder", platform::workingDir, h + "/.local/share/Zentrovo"},
        {"working temp", platform::workingTempDir, h + "/.local/share/Zentrovo/Temp"},
        {"settings folder", platform::configDir, h + "/.config/Zentrovo"},
        {"cache folder", platform::cacheDir, h + "/.cache/Zentrovo"},
        {"runtime folder", platform::runtimeDir, h + "/run"},
        {"temporary folder", platform::systemTempDir, h + "/tmp"},
        {"data folders", [] { return platform::xdgDataDirs().join(u':'); },
         h + "/.local/share:" + h + "/sys \xE9"},
        {"config folders", [] { return platform::xdgConfigDirs().join(u':'); },
         h + "/.config:" + h + "/etc \xE9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nameToBytes(c.folder()), c.expected) << c.what;
}

// What the program reads from those folders is found there.
TEST_F(ByteNamedHome, FilesUnderTheHomeAreRead)
{
    const QByteArray h = home.bytes();
    writeFile(h + "/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
    writeFile(h + "/.local/share/mime/globs2", "50:application/x-zt-test:*.zttest\n");
    writeFile(h + "/bin \xE9/7zz", "#!/bin/sh\n", 0755);
    writeFile(h + "/bin \xE9/viewer", "#!/bin/sh\n", 0755);
    writeFile(h + "/.local/share/applications/viewer.desktop",
              "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer %f\n");
    writeFile(h + "/.config/mimeapps.list", "[Default Applications]\napplication/x-zt-test=viewer.desktop\n");
    // The session bus's socket, in the runtime folder below the home.
    const int bus = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = h + "/run/bus";
    ASSERT_LT(size_t(socketPath.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    ASSERT_EQ(::bind(bus, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::setenv("PATH", (h + "/bin \xE9:/usr/bin:/bin").constData(), 1);

    EXPECT_EQ(platform::readUserDirsTable(), "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
    const std::optional<QStringList> suffixes = platform::mimeGlobSuffixes();
    EXPECT_EQ(suffixes.value_or(QStringList()), QStringList{"zttest"});
    EXPECT_EQ(nameToBytes(platform::archiveToolPath()), h + "/bin \xE9/7zz");
    const std::optional<platform::DesktopEntry> viewer = platform::defaultProgramFor("application/x-zt-test");
    ASSERT_TRUE(viewer);
    EXPECT_EQ(nameToBytes(viewer->path), h + "/.local/share/applications/viewer.desktop");
    EXPECT_EQ(nameToBytes(platform::programOfEntry(*viewer)), h + "/bin \xE9/viewer");
    EXPECT_EQ(platform::sessionBusAddress(),
              "unix:path=" + QString::fromLatin1(QByteArray(h).replace("\xE9", "%e9").replace(" ", "%20")) +
                  "/run/bus");
    ::close(bus);
}

} // namespace
