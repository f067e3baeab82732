#include "platform/ChildProcess.h"
#include "platform/FileNames.h"
#include "support/ByteNamedTempHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each argument arrives as it was given: no shell splits or expands it.
TEST(ChildProcess, ArgumentsArriveUnchanged)
{
    const QString tricky = "a b \"c\" $HOME * ; 'd' é";
    EXPECT_EQ(platform::runChildAndWait("/bin/sh", {"-c", "[ \"$1\" = \"$2\" ] && [ $# -eq 2 ]", "sh", tricky, tricky}),
              0);
    EXPECT_EQ(platform::runChildAndWait("/bin/sh", {"-c", "exit 255"}), 255);
}

TEST(ChildProcess, AChildThatNeverRanToItsEnd)
{
    EXPECT_EQ(platform::runChildAndWait("/no/such/program", {}), platform::kChildFailed);
    EXPECT_EQ(platform::runChildAndWait("no-such-program-in-path", {}), platform::kChildFailed);
    EXPECT_EQ(platform::runChildAndWait("/bin/sh", {"-c", "kill -9 $$"}), platform::kChildFailed);
    EXPECT_FALSE(platform::startChildDetached("/no/such/program", {}));
    EXPECT_FALSE(platform::startChildDetached("", {}));
}

QByteArray readAll(int fd)
{
    QByteArray bytes;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    return bytes;
}

QByteArray readFile(const QByteArray& path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "(no file)";
    QByteArray bytes = readAll(fd);
    ::close(fd);
    return bytes;
}

// A home whose name is no UTF-8 (Latin-1 "hé me"), holding a program that
// tells what it was handed: its first argument, two variables and its own
// file; into the file named by its second argument, else to its output.
class ChildProcessBytes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
        const QByteArray script = "#!/bin/sh\n[ -n \"$2\" ] && exec > \"$2\"\n"
                                  "printf '%s|%s|%s|%s' \"$1\" \"$ZT_PLACE\" \"$ZT_INHERITED\" \"$0\"\n";
        const int fd = ::open(program.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, script.constData(), size_t(script.size())), script.size());
        ::close(fd);
        ::setenv("ZT_INHERITED", place.constData(), 1);
    }
    void TearDown() override { ::unsetenv("ZT_INHERITED"); }

    zt::test::ByteNamedTempHome home{"h\xE9 me"};
    const QByteArray place = home.bytes();
    const QByteArray folder = home.bytes() + "/bin \xFF";
    const QByteArray program = folder + "/tell";
};

// The names reach the child byte for byte, through every way of starting
// one: its file, its arguments, the variables set for it and the ones it
// inherits.
TEST_F(ChildProcessBytes, NamesThatAreNoUtf8ReachTheChildUnchanged)
{
    using platform::nameFromBytes;
    const QString argument = nameFromBytes(place + "/caf\xE9.7z");
    const QByteArray outFile = place + "/out \xE9.txt";
    const QByteArray told = place + "/caf\xE9.7z||" + place + '|' + program;
    const QByteArray toldWithPlace = place + "/caf\xE9.7z|" + place + '|' + place + '|' + program;

    struct Case {
        const char* way;
        std::function<QByteArray()> run; // what the child told
        QByteArray expected;
    };
    const Case cases[] = {
        {"run and wait",
         [&] {
             EXPECT_EQ(platform::runChildAndWait(nameFromBytes(program), {argument, nameFromBytes(outFile)}), 0);
             return readFile(outFile);
         },
         told},
        {"watched, with a variable set and the output kept",
         [&] {
             platform::ChildRunOptions options;
             options.captureOutput = true;
             options.environment = {{"ZT_PLACE", nameFromBytes(place)}};
             const platform::ChildRun run = platform::runChildWatched(nameFromBytes(program), {argument}, options);
             EXPECT_EQ(run.end, platform::ChildEnd::Exited);
             return run.output;
         },
         toldWithPlace},
        {"found through PATH",
         [&] {
             const QByteArray path = std::getenv("PATH");
             ::setenv("PATH", (folder + ":" + path).constData(), 1);
             const int code = platform::runChildAndWait("tell", {argument, nameFromBytes(outFile)});
             ::setenv("PATH", path.constData(), 1);
             EXPECT_EQ(code, 0);
             return readFile(outFile);
         },
         told},
        {"detached",
         [&] {
             // The child writes into a pipe that the test waits on.
             if (::mkfifo(outFile.constData(), 0600) != 0)
                 return QByteArray("(no pipe)");
             if (!platform::startChildDetached(nameFromBytes(program), {argument, nameFromBytes(outFile)}))
                 return QByteArray("(not started)");
             const int fd = ::open(outFile.constData(), O_RDONLY | O_CLOEXEC);
             QByteArray bytes = readAll(fd);
             ::close(fd);
             return bytes;
         },
         told},
    };
    for (const Case& c : cases) {
        ::unlink(outFile.constData());
        EXPECT_EQ(c.run(), c.expected) << c.way;
    }
}

} // namespace
