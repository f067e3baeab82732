#include "ScanGrid2ReadersSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace {

using gridreaderstest::RealReadersFixture;
using gridreaderstest::RowsText;

QByteArray Fixture(const char* name)
{
    return metadatatest::mediaBytes(QLatin1String(name));
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

uint32_t Little32(const QByteArray& bytes, qsizetype at)
{
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
}

void PutLittle32(QByteArray& bytes, qsizetype at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

// A little-endian camera JPEG whose IFD0 points its sub-directories and
// every value it keeps elsewhere past the end of the file.
QByteArray ExifOffsetsPastTheEnd()
{
    QByteArray bytes = Fixture("camera-II.jpg");
    const qsizetype tiff = bytes.indexOf(QByteArray("Exif\0\0II", 8)) + 6;
    EXPECT_GT(tiff, 6);
    const qsizetype ifd0 = tiff + Little32(bytes, tiff + 4);
    const int count = uint8_t(bytes[ifd0]) | uint8_t(bytes[ifd0 + 1]) << 8;
    static constexpr int kTypeSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    for (int i = 0; i < count; ++i) {
        const qsizetype entry = ifd0 + 2 + 12 * i;
        const int tag = uint8_t(bytes[entry]) | uint8_t(bytes[entry + 1]) << 8;
        const int type = uint8_t(bytes[entry + 2]);
        const uint32_t size = type < 13 ? uint32_t(kTypeSizes[type]) * Little32(bytes, entry + 4) : 0;
        if (size > 4 || tag == 34665 || tag == 34853)
            PutLittle32(bytes, entry + 8, 0x7FFFFFF0u);
    }
    return bytes;
}

// The camera JPEG cut in the middle of its EXIF segment.
QByteArray CutInsideExif()
{
    const QByteArray bytes = Fixture("camera-II.jpg");
    const qsizetype app1 = bytes.indexOf(QByteArrayLiteral("\xff\xe1"));
    const int length = uint8_t(bytes[app1 + 2]) << 8 | uint8_t(bytes[app1 + 3]);
    return bytes.left(app1 + 4 + length / 2);
}

// An MP3 whose ID3 header gives the tag a size far past the end of the file.
QByteArray LyingId3Size()
{
    QByteArray bytes = Fixture("tagged.mp3");
    for (int i = 6; i < 10; ++i)
        bytes[i] = 0x7F;
    return bytes;
}

// An MP3 whose first ID3 frame claims to run far past the tag.
QByteArray LyingFrameSize()
{
    QByteArray bytes = Fixture("tagged.mp3");
    const qsizetype size = 10 + 4;
    bytes[size] = 0x7F;
    for (int i = 1; i < 4; ++i)
        bytes[size + i] = char(0xFF);
    return bytes;
}

// A FLAC whose block after STREAMINFO claims to run far past the end.
QByteArray BrokenFlacBlock()
{
    QByteArray bytes = Fixture("tagged.flac");
    const qsizetype second = 4 + 4 + 34;
    bytes[second + 1] = char(0xFF);
    bytes[second + 2] = char(0xFF);
    bytes[second + 3] = char(0xF0);
    return bytes;
}

class PropertiesDamagedFilesTest : public RealReadersFixture {};

TEST_F(PropertiesDamagedFilesTest, EachKeepsWhatCouldBeReadAndTheThreadServesTheNextFile)
{
    auto bytes = [](std::function<QByteArray()> make) {
        return [make](const QString& path) { Write(path, make()); };
    };
    auto fixture = [](const char* name) { return [name](const QString& path) { Write(path, Fixture(name)); }; };
    enum After { kKept, kDeleted, kUnreadable };
    const struct {
        const char* what;
        const char* name;
        int8_t pool;
        std::function<void(const QString&)> make;
        After after;
        const char* rows;
    } cases[] = {
        {"an empty JPEG", "empty.jpg", 0, bytes([] { return QByteArray(); }), kKept, ""},
        {"a JPEG cut inside its EXIF", "cut.jpg", 0, bytes(CutInsideExif), kKept, ""},
        {"EXIF offsets past the end", "beyond.jpg", 0, bytes(ExifOffsetsPastTheEnd), kKept, ""},
        {"text named .mp4", "text.mp4", 0, fixture("text.mp4"), kKept, ""},
        {"an MP4 cut before its index", "truncated.mp4", 0, fixture("truncated.mp4"), kKept, ""},
        // A video pool's file always shows its channels, 0 when unknown.
        {"the same in the video pool", "truncated-pool.mp4", 2, fixture("truncated.mp4"), kKept, "Channels=0"},
        // The frames before the lie are whole; FFmpeg, like ffprobe, finds no
        // stream behind a tag that claims the whole file. An audio pool's
        // file always shows its rate and channels, 0 when unknown.
        {"an MP3 whose ID3 size lies", "lying.mp3", 0, bytes(LyingId3Size), kKept,
         "Title=Song; Artist=Band; Album=Record; Genre=Jazz; Year=2019"},
        {"the same in the audio pool", "lying-pool.mp3", 3, bytes(LyingId3Size), kKept,
         "Title=Song; Artist=Band; Album=Record; Genre=Jazz; Year=2019; Sample rate=0 Hz; Channels=0"},
        {"an MP3 whose first ID3 frame size lies", "frame.mp3", 0, bytes(LyingFrameSize), kKept, ""},
        {"an Ogg cut inside its comment header", "cut.ogg", 0,
         bytes([] { return Fixture("tagged-vorbis.ogg").left(126); }), kKept, ""},
        {"a FLAC with a broken block", "broken.flac", 0, bytes(BrokenFlacBlock), kKept, ""},
        {"the same in the audio pool", "broken-pool.flac", 3, bytes(BrokenFlacBlock), kKept,
         "Sample rate=0 Hz; Channels=0"},
        {"a picture deleted after the scan", "gone.jpg", 0, fixture("camera-II.jpg"), kDeleted, ""},
        {"a song deleted after the scan", "gone.mp3", 3, fixture("tagged.mp3"), kDeleted,
         "Sample rate=0 Hz; Channels=0"},
        {"a picture made unreadable after the scan", "locked.jpg", 0, fixture("camera-II.jpg"), kUnreadable, ""},
    };
    int served = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = Path(QLatin1String(c.name));
        c.make(path);
        TScanItem& item = Add(QLatin1String(c.name), c.pool);
        if (c.after == kDeleted) {
            ASSERT_TRUE(QFile::remove(path));
        } else if (c.after == kUnreadable) {
            ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::Permissions()));
            if (QFileInfo(path).isReadable()) {
                // The superuser reads it anyway: nothing to see here.
                QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                continue;
            }
        }
        const MediaInfoRecord* record = Read(item);
        ASSERT_NE(record, nullptr) << "the file keeps a record, so it is not asked for again";
        EXPECT_EQ(RowsText(Rows(item, *record)), QString::fromUtf8(c.rows));
        if (c.pool != 0) {
            EXPECT_EQ(item.GroupState->InfoLoad.load(), kInfoLoaded);
        }

        // The next file is served as if nothing had happened.
        const QString next = QStringLiteral("next%1.jpg").arg(++served);
        Write(Path(next), Fixture("photo.jpg"));
        TScanItem& good = Add(next, 0);
        const MediaInfoRecord* goodRecord = Read(good);
        ASSERT_NE(goodRecord, nullptr);
        EXPECT_EQ(RowsText(Rows(good, *goodRecord)), QStringLiteral("Model=Model 7"));
    }
}

} // namespace
