// The program's scan item services: an item's information request reaches
// the reader of its pool's kind, which fills the item and its cache row.

#include "similarity/ScanItemMediaServices.h"

#include "decode/AVcodec.h"
#include "decode/AVcodecTestSupport.h"
#include "model/ScanItemCacheTestSupport.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <atomic>

namespace {

// Fixture that runs the cache item fixture's setup and then installs the media services as the
// global scan item services, so every item made in a test fills its information through them.
class ScanItemMediaServicesTest : public scanitemtest::CacheItemFixture {
protected:
    void SetUp() override
    {
        CacheItemFixture::SetUp();
        gScanItemServices.store(ScanItemMediaServices());
    }
};

TEST_F(ScanItemMediaServicesTest, AnItemsInformationComesFromTheReaderOfItsKind)
{
    const avcodectest::ScopedFfmpeg ffmpeg;
    // The reader needs the ffmpeg libraries, so the test stops here if they could not be loaded.
    ASSERT_TRUE(ffmpeg.Loaded());
    std::atomic<bool> stop{false};
    // The reader shares the stop flag with LoadInfo; the flag stays false, so nothing is
    // cancelled.
    TAVcodec reader(&stop);
    QTemporaryDir folder;
    QImage picture(40, 30, QImage::Format_ARGB32);
    picture.fill(Qt::green);
    ASSERT_TRUE(picture.save(folder.path() + QStringLiteral("/green.png")));

    struct Case {
        int8_t kind;
        QString path;
        uint64_t width, height, orientation;
    };
    // ffprobe: the video is stored 32 x 24 and shown turned a quarter.
    const Case cases[] = {
        {skImage, folder.path() + QStringLiteral("/green.png"), 40, 30, 1},
        {skVideo, avcodectest::MediaFixture(QStringLiteral("rotated.mp4")), 24, 32, 8},
    };
    // The device's kind is set before the item is made, so the item belongs to a pool of that kind
    // and is read by that kind's reader.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        device.Kind = c.kind;
        const QFileInfo file(c.path);
        const auto item = Make(file.absolutePath(), file.fileName(), uint64_t(file.size()));
        item->LoadInfo(&reader, nullptr, &stop);
        // A nonzero RowId shows that the item was given a cache row.
        ASSERT_NE(item->RowId, 0u);
        const DBLiteFileRecord stored = Stored(item->RowId);
        // The item's own row and the row read back from the cache must agree. The plain picture
        // keeps 40 x 30 with orientation 1, while the turned video reports 24 x 32 with
        // orientation 8.
        for (const DBLiteFileRecord* row : {static_cast<const DBLiteFileRecord*>(&item->RowImage), &stored}) {
            EXPECT_EQ(row->Get(kTfWidth), c.width);
            EXPECT_EQ(row->Get(kTfHeight), c.height);
            EXPECT_EQ(row->Get(kTfOrientation), c.orientation);
            EXPECT_EQ(row->Get(kTfHasInfo), 1u);
        }
    }
}

} // namespace
