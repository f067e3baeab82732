/*
 * Tests writeZipFile by zipping files from a per-test temporary folder and reading the archive
 * back with the test-side reader. Where unzip is installed, the archive is also checked with it.
 * After each success or failure, the folder is listed to prove that no temporary file or partial
 * archive remains. The cases cover entry names, stored permissions, compression, error codes and
 * the size limit of the classic zip format.
 */
#include "platform/ZipFile.h"
#include "platform/WinErrors.h"
#include "support/FileTree.h"
#include "support/ZipReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

using zt::test::makeFile;

QStringList entriesOf(const QString& folder)
{
    // Hidden entries are included and sorted by name. A leftover temporary file therefore breaks
    // the list comparison even if its name starts with a dot.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

class ZipFile : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString at(const QString& name) const { return dir.path() + u'/' + name; }
};

TEST_F(ZipFile, StoresFilesUnderTheirNamesAndUnzipAcceptsIt)
{
    // Text that deflates well, bytes that do not (several deflate blocks),
    // an empty file and a name outside ASCII.
    QByteArray text;
    for (int i = 0; i < 20000; ++i)
        text += "line " + QByteArray::number(i) + "\r\n";
    // 600 KiB of seeded random words. The fixed seed 7 makes the data repeatable, and noise.size()
    // / 4 = 153600 quint32 values fill the buffer exactly.
    QByteArray noise(600 * 1024, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    makeFile(at("text.dat"), text);
    makeFile(at("noise.bin"), noise);
    makeFile(at("empty"), {});
    QFile(at("noise.bin")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    const QString zip = at("out.zip");
    ASSERT_EQ(platform::writeZipFile(zip, {{at("text.dat"), "Logs.dat"},
                                           {at("noise.bin"), "sub/noise.bin"},
                                           {at("empty"), QStringLiteral("vide-été")}}),
              0u);

    const auto entries = zt::test::readZip(zip);
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 3u);
    EXPECT_EQ((*entries)[0].name, "Logs.dat");
    EXPECT_EQ((*entries)[0].data, text);
    EXPECT_EQ((*entries)[1].name, "sub/noise.bin");
    EXPECT_EQ((*entries)[1].data, noise);
    EXPECT_EQ((*entries)[1].mode & 0777, 0600u);
    EXPECT_EQ((*entries)[2].name, QStringLiteral("vide-été").toUtf8());
    EXPECT_TRUE((*entries)[2].data.isEmpty());
    // The bound allows the text a quarter of its size once deflated, the noise its full size, and
    // 1024 bytes for headers and the central directory.
    EXPECT_LT(QFileInfo(zip).size(), text.size() / 4 + noise.size() + 1024) << "text is deflated";

    if (const auto accepted = zt::test::unzipAccepts(zip))
        EXPECT_TRUE(*accepted);
    else
        GTEST_LOG_(INFO) << "unzip is not installed; its check is skipped";
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{"empty", "noise.bin", "out.zip", "text.dat"}))
        << "no temporary file is left";
}

TEST_F(ZipFile, FailureLeavesNoHalfArchiveAndKeepsTheOldOne)
{
    makeFile(at("a"), "alpha");
    makeFile(at("old.zip"), "previous archive");
    // The second input does not exist, so the call must fail with kErrorFileNotFound and leave
    // old.zip as it was.
    EXPECT_EQ(platform::writeZipFile(at("old.zip"), {{at("a"), "a"}, {at("missing"), "missing"}}),
              platform::kErrorFileNotFound);
    EXPECT_EQ(platform::writeZipFile(at("nowhere/new.zip"), {{at("a"), "a"}}), platform::kErrorPathNotFound);

    QFile old(at("old.zip"));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "previous archive");

    // A folder in the archive's place cannot be replaced.
    ASSERT_TRUE(QDir(dir.path()).mkpath("busy.zip/inside"));
    EXPECT_NE(platform::writeZipFile(at("busy.zip"), {{at("a"), "a"}}), 0u);
    EXPECT_EQ(entriesOf(dir.path()), (QStringList{"a", "busy.zip", "old.zip"}));
}

TEST_F(ZipFile, RefusesWhatNeedsZip64)
{
    // Sparse, so the test costs no disk space.
    QFile big(at("big"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // 4 GiB is 4294967296 bytes, one more than the 32-bit size fields of a classic zip can hold.
    ASSERT_TRUE(big.resize(qint64(4) * 1024 * 1024 * 1024));
    big.close();
    EXPECT_EQ(platform::writeZipFile(at("big.zip"), {{at("big"), "big"}}), platform::kErrorFileTooLarge);
    EXPECT_EQ(entriesOf(dir.path()), QStringList{"big"});
}

} // namespace
