#include "foundation/CharCryptBuffers.h"

#include "foundation/HashTestFiles.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using zt::test::patternBytes;
using zt::test::readSpan;
using zt::test::TempHome;
using zt::test::writeBytes;

QByteArray contentsOf(const QString& path)
{
    struct stat st {};
    if (::stat(path.toUtf8().constData(), &st) != 0)
        return {};
    return readSpan(path, 0, uint64_t(st.st_size));
}

QByteArray bufferBytes(const sByteBuffer& buffer)
{
    return QByteArray(reinterpret_cast<const char*>(buffer.data), buffer.size);
}

QByteArray xored(QByteArray data, const QByteArray& key)
{
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(data[i] ^ key[i % key.size()]);
    return data;
}

uint32_t modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(path.toUtf8().constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

class CharCryptBuffersTest : public ::testing::Test {
protected:
    TempHome home;
    QString path(const char* name) const { return home.path() + QLatin1Char('/') + QLatin1String(name); }
    // Everything in the folder, so stray temporary files show.
    QStringList entries() const { return QDir(home.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }
};

TEST_F(CharCryptBuffersTest, XorFileTwiceRestoresItInPlace)
{
    const QString file = path("picture.pngx");
    const QByteArray original = patternBytes(70000);
    const QByteArray key("k3y\x00\xff", 5);
    writeBytes(file, original);
    ASSERT_EQ(::chmod(file.toUtf8().constData(), 0640), 0);
    const QString link = path("link.pngx");
    ASSERT_EQ(::symlink("picture.pngx", link.toUtf8().constData()), 0);
    const QStringList before = entries();

    sByteBuffer buffer;
    EXPECT_EQ(XorFileWithKey(buffer, link, key), 0);
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(buffer.size, 0);
    EXPECT_EQ(contentsOf(file), xored(original, key));
    EXPECT_EQ(modeOf(file), 0640u) << "the file keeps its rights";
    struct stat st {};
    ASSERT_EQ(::lstat(link.toUtf8().constData(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link still points at the file";

    EXPECT_EQ(XorFileWithKeyBytes(buffer, file, reinterpret_cast<const uint8_t*>(key.constData()), 5), 0);
    EXPECT_EQ(contentsOf(file), original);
    EXPECT_EQ(entries(), before) << "no temporary file is left";
}

TEST_F(CharCryptBuffersTest, ReadFailuresLeaveTheBufferAsItWas)
{
    writeBytes(path("empty"), QByteArray());
    ASSERT_TRUE(QDir(home.path()).mkdir("folder"));
    // A buffer can hold 2 GiB - 1 bytes; the sparse file costs nothing.
    zt::test::writeSparse(path("huge"), uint64_t(1) << 31, uint64_t(1) << 30);
    const char* failing[] = {"missing", "empty", "folder", "huge"};

    sByteBuffer buffer;
    writeBytes(path("small"), "abc");
    ASSERT_EQ(ReadFileToBuffer(buffer, path("small")), 0);
    for (const char* name : failing) {
        EXPECT_EQ(ReadFileToBuffer(buffer, path(name)), 1) << name;
        EXPECT_EQ(bufferBytes(buffer), QByteArray("abc")) << name;
    }
    sByteBuffer other;
    EXPECT_EQ(XorFileWithKey(other, path("missing"), "key"), 1);
    EXPECT_FALSE(QFile::exists(path("missing")));
}

TEST_F(CharCryptBuffersTest, ReadingOpensTheFileReadOnly)
{
    // A running program cannot be opened for writing, even by root.
    const QString running = QCoreApplication::applicationFilePath();
    sByteBuffer buffer;
    ASSERT_EQ(ReadFileToBuffer(buffer, running), 0);
    EXPECT_EQ(bufferBytes(buffer).left(4), QByteArray("\x7f" "ELF"));
    EXPECT_EQ(buffer.size, contentsOf(running).size());
}

TEST_F(CharCryptBuffersTest, AFailedWriteKeepsTheOriginalFile)
{
    const QString file = path("package.bin");
    const QByteArray original = patternBytes(8000);
    writeBytes(file, original);
    const QStringList before = entries();

    // Files may not grow past 1000 bytes for a moment: every write fails
    // half-way, as on a full disk.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    sByteBuffer buffer;
    const int32_t xorResult = XorFileWithKey(buffer, file, "key");
    sByteBuffer fresh;
    ASSERT_EQ(ReadFileToBuffer(fresh, file), 0);
    const int32_t writeResult = WriteBufferToFile(fresh, path("new.bin"));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &previous, nullptr);

    EXPECT_EQ(xorResult, 1);
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(contentsOf(file), original);
    EXPECT_EQ(writeResult, 1);
    EXPECT_EQ(entries(), before) << "neither a half-written file nor a temporary one is left";

    EXPECT_EQ(WriteBufferToFile(fresh, path("no-such-folder/new.bin")), 1);
    EXPECT_EQ(WriteBufferToFile(fresh, path("new.bin")), 0);
    EXPECT_EQ(contentsOf(path("new.bin")), original);
}

TEST(CharCryptBuffers, XorBufferRepeatsTheKeyAndIgnoresAnEmptyOne)
{
    sByteBuffer buffer;
    buffer.data = new uint8_t[5]{1, 2, 3, 4, 5};
    buffer.size = 5;
    XorBuffer(buffer, QByteArray());
    EXPECT_EQ(bufferBytes(buffer), QByteArray("\x01\x02\x03\x04\x05"));
    XorBuffer(buffer, QByteArray("\x01\x10", 2));
    EXPECT_EQ(bufferBytes(buffer), QByteArray("\x00\x12\x02\x14\x04", 5));
    buffer.Clear();
    EXPECT_EQ(buffer.data, nullptr);
    EXPECT_EQ(buffer.size, 0);
    XorBuffer(buffer, "key");
}

} // namespace
