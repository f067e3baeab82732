// The details panel over real files: facts, pictures, texts, placement and a
// video's frame strip.

#include "ScanTabTestSupport.h"

#include "model/ScanItemRefs.h"
#include "model/ScanItemThumbnails.h"
#include "support/ScopedTimeZone.h"
#include "ui/look/Container.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace scantabtest;

namespace {

class ScanViewItemDetailsTest : public ScanTabFixture {
protected:
    // Each call replaces the fixture's scan, which destroys the earlier one. The new page is shown
    // before it is returned.
    TScanPage& Page(bool scanArchives = true)
    {
        ScanParams params;
        params.ScanArchives = scanArchives;
        params.ItemDateType = 2;
        scan = MakePagedScan(ByContentCriteria(true), 7, params);
        CreateTab(*scan, context);
        PageOf(*scan).Show();
        return PageOf(*scan);
    }

    QString File(const QString& name, const QByteArray& content = "data")
    {
        // The content defaults to four bytes, which matches Item's default size of 4. A failed
        // open is reported, but the path is still returned.
        const QString path = dir.path() + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    TScanItem* Item(const QString& name, uint64_t size = 4, const QString& folder = {})
    {
        // The items vector keeps ownership, so the returned pointer stays valid until the test
        // ends.
        items.push_back(Make(folder.isEmpty() ? dir.path() : folder, name, size));
        return items.back().get();
    }

    static int32_t Picture(const QLabel* label)
    {
        // -1 stands for a hidden picture, so the cases can write "no picture" as a number.
        return label->isHidden() ? -1 : label->property("ImageIndex").toInt();
    }

    void Show(TScanPage& page, const TScanItem* item)
    {
        // The mouse is moved over the right panel first because the panel's x follows the mouse,
        // as the placement test shows.
        QCursor::setPos(page.pRight->mapToGlobal(QPoint(100, 0)));
        page.ShowItemDetails(QRect(0, 0, 1000, 700), QRect(50, 50, 100, 100), item);
    }

    QTemporaryDir dir;
    std::unique_ptr<TScan> scan;
    std::vector<std::unique_ptr<TScanItem>> items;
    // The kinds' cards, as the program's own lists give them.
    const IdCard folderCard{FT_NONE, FF_FOLDER};
    const IdCard videoCard{FT_VIDEO, FF_VIDEO};
};

TEST_F(ScanViewItemDetailsTest, PanelShowsTheFactsOfRealFiles)
{
    TScanPage& page = Page();
    File(QStringLiteral(".hidden"));
    ::chmod(File(QStringLiteral("readonly")).toLocal8Bit().constData(), 0444);
    const QString target = File(QStringLiteral("target"));
    ASSERT_EQ(::symlink(target.toLocal8Bit().constData(), (dir.path() + "/link").toLocal8Bit().constData()), 0);
    File(QStringLiteral("single"));
    const QString eight = File(QStringLiteral("eight"));
    // "eight" ends up with eight names (itself and seven links), and "twelve" with twelve, which
    // is beyond the counted pictures.
    for (int i = 1; i < 8; ++i)
        ASSERT_EQ(::link(eight.toLocal8Bit().constData(), (eight + QString::number(i)).toLocal8Bit().constData()), 0);
    const QString twelve = File(QStringLiteral("twelve"));
    for (int i = 1; i < 12; ++i)
        ASSERT_EQ(::link(twelve.toLocal8Bit().constData(), (twelve + QString::number(i)).toLocal8Bit().constData()),
                  0);
    // An empty name puts the item at the temporary folder itself; the folder card makes it a
    // folder.
    TScanItem* folder = Item(QString());
    folder->Card = &folderCard;

    const struct {
        TScanItem* item;
        int32_t visible, readOnly, link;
    } cases[] = {
        {Item(QStringLiteral(".hidden")), chHidden, chWritable, chHardLinks1},
        {Item(QStringLiteral("readonly")), chVisible, chReadOnly, chHardLinks1},
        {Item(QStringLiteral("link")), chVisible, chWritable, chLink},
        {Item(QStringLiteral("single")), chVisible, chWritable, chHardLinks1},
        {Item(QStringLiteral("eight")), chVisible, chWritable, chHardLinks1 + 7},
        {Item(QStringLiteral("twelve")), chVisible, chWritable, chHardLinksMany},
        // A folder: its path is its folder, and it shows no link picture.
        {folder, chVisible, chWritable, -1},
        // Gone since the scan: no time and no pictures.
        {Item(QStringLiteral("deleted"), 1234567), -1, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item->Name->toStdString());
        Show(page, c.item);
        EXPECT_FALSE(page.pCellHint->isHidden());
        EXPECT_EQ(page.CellHintItem, c.item);
        EXPECT_EQ(Picture(page.imCellHintVisible), c.visible);
        EXPECT_EQ(Picture(page.imCellHintReadOnly), c.readOnly);
        EXPECT_EQ(Picture(page.imCellHintLink), c.link);
        // The time is empty exactly for the file that was never created.
        EXPECT_EQ(page.lCellHintTime->text().isEmpty(), c.visible == -1);
        EXPECT_EQ(page.lCellHintFilename->text(), *c.item->Name);
        EXPECT_EQ(page.lCellHintFolder->text(), dir.path());
        EXPECT_EQ(Picture(page.imCellHintZip), -1);
    }
    // The last case shown is the deleted file; its size comes from the item, with thousands split
    // by spaces.
    EXPECT_EQ(page.lCellHintSize->text(), QStringLiteral("1 234 567 bytes"));
    page.HideItemDetails();
    EXPECT_TRUE(page.pCellHint->isHidden());
    EXPECT_EQ(page.CellHintItem, nullptr);
}

TEST_F(ScanViewItemDetailsTest, ArchiveEntriesShowTheirArchiveKindWhenArchivesAreScanned)
{
    // Page() rebuilds the scan for each setting, so both passes start from a fresh page.
    for (const bool scanArchives : {true, false}) {
        TScanPage& page = Page(scanArchives);
        const struct {
            const char* archive;
            int32_t picture;
        } cases[] = {{"/a/b.zip", chArchive}, {"/a/b.rar", chOtherArchive}};
        for (const auto& c : cases) {
            const QString archive = QLatin1String(c.archive);
            TScanItem* entry = Item(QStringLiteral("inner.txt"), 4, archive + QStringLiteral("/docs"));
            entry->Extras().ArchiveRef = std::make_unique<TArchiveItemRef>();
            // PathLength marks where the archive's own path ends inside the entry's folder:
            // "/a/b.zip" is 8 characters.
            entry->ArchiveRef()->PathLength = uint16_t(archive.size());
            Show(page, entry);
            EXPECT_EQ(Picture(page.imCellHintZip), scanArchives ? c.picture : -1) << c.archive;
        }
    }
}

TEST_F(ScanViewItemDetailsTest, AnomalyCodeShowsForAFailedJobOnly)
{
    TScanPage& page = Page();
    TScanItem* item = Item(QStringLiteral("x.bin"));
    item->GroupState = std::make_unique<TGroupItemState>();
    item->GroupState->State = 1;
    // The panel shows 112 in hex, as 0x70, and only while State is 1.
    item->GroupState->ErrorCode = 112;
    Show(page, item);
    EXPECT_EQ(page.lCellHintAnomalyCode->text(), QStringLiteral("Anomaly code: 0x70"));
    item->GroupState->State = 0;
    Show(page, item);
    EXPECT_EQ(page.lCellHintAnomalyCode->text(), QString());
}

TEST_F(ScanViewItemDetailsTest, TimeIsTheFilesLocalTimeWithMilliseconds)
{
    TScanPage& page = Page();
    File(QStringLiteral("t512"));
    File(QStringLiteral("t5"));
    const struct {
        const char* name;
        const char* stamp;
        const char* text;
    } cases[] = {{"t512", "2024-01-15 14:03:07.512", "14:03:07:512"},
                 {"t5", "2024-07-15 14:03:07.005", "14:03:07:5"}};
    // touch -d reads the stamp in the current zone and the panel shows local time, so the text
    // matches the stamp in both zones. January and July cover winter and summer offsets.
    for (const char* zone : {zt::test::kZoneUtc, zt::test::kZoneCentralEurope}) {
        zt::test::ScopedTimeZone tz(zone);
        for (const auto& c : cases) {
            ASSERT_EQ(QProcess::execute(QStringLiteral("touch"),
                                        {QStringLiteral("-d"), QLatin1String(c.stamp),
                                         dir.path() + u'/' + QLatin1String(c.name)}),
                      0);
            // A fresh item is made on each pass, and each one is kept in items.
            Show(page, Item(QLatin1String(c.name)));
            EXPECT_EQ(page.lCellHintTime->text(), QLatin1String(c.text)) << zone << " " << c.name;
        }
    }
}

TEST_F(ScanViewItemDetailsTest, PanelIsPlacedBesideTheCellInsideTheGrid)
{
    TScanPage& page = Page();
    TScanItem* item = Item(QStringLiteral("gone.bin"));
    // Moves the mouse to mouseX at the right panel's top, shows the panel, and returns its
    // top-left corner.
    const auto placeAt = [&](int32_t mouseX, const QRect& grid, const QRect& cell) {
        QCursor::setPos(page.pRight->mapToGlobal(QPoint(mouseX, 0)));
        page.ShowItemDetails(grid, cell, item);
        return page.pCellHint->pos();
    };
    // This first call only learns the panel's size for the expectations below.
    placeAt(0, QRect(0, 0, 1000, 700), QRect(50, 50, 100, 100));
    const int32_t w = page.pCellHint->width();
    const int32_t h = page.pCellHint->height();
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    // Fits: 35 left of the mouse, 8 below the cell.
    EXPECT_EQ(placeAt(200, QRect(0, 0, 1000, 700), QRect(50, 50, 100, 100)), QPoint(165, 158));
    // Overflows the right edge: 25 inside it.
    EXPECT_EQ(placeAt(990, QRect(0, 0, 1000, 700), QRect(50, 50, 100, 100)), QPoint(1000 - w - 25, 158));
    // A grid narrower than the panel: never left of 0.
    EXPECT_EQ(placeAt(50, QRect(0, 0, w + 10, 700), QRect(0, 50, 40, 100)).x(), 0);
    // Overflows the bottom: above the cell.
    EXPECT_EQ(placeAt(200, QRect(0, 0, 1000, 700), QRect(50, 600, 100, 90)), QPoint(165, 600 - h - 5));
}

class ScanViewStripeTest : public ScanViewItemDetailsTest {
protected:
    TScanItem* Video(const QString& name)
    {
        TScanItem* item = Item(name);
        item->Card = &videoCard;
        return item;
    }

    // ffmpeg's frames of a test picture into the item's stripe folder.
    void WriteFrames(const TScanItem& item, int count, const char* size)
    {
        // The frames are looked for in the item's stripe folder, which mkpath creates along with
        // any missing parents.
        const QString folder = GetStripePath(item);
        ASSERT_TRUE(QDir().mkpath(folder));
        // ffmpeg's lavfi test source at one frame per second writes count pictures named
        // S00000001.jpg onward.
        ASSERT_EQ(QProcess::execute(QStringLiteral("ffmpeg"),
                                    {"-v", "error", "-y", "-f", "lavfi", "-i",
                                     QStringLiteral("testsrc=size=%1:rate=1").arg(QLatin1String(size)), "-frames:v",
                                     QString::number(count), folder + QStringLiteral("/S%08d.jpg")}),
                  0);
    }
};

TEST_F(ScanViewStripeTest, VideoFramesShowStretchedInOrderAndTheirPanelGrows)
{
    Settings.VideoStripeHorizStretch = 75;
    TScanPage& page = Page();
    TScanItem* video = Video(QStringLiteral("clip.mp4"));
    WriteFrames(*video, 3, "120x60");
    Show(page, video);
    ASSERT_EQ(page.CellHintFrames.size(), 3);
    const int32_t stripeLeft = page.sCellHintVideoStripe->x();
    const int32_t stripeTop = page.sCellHintVideoStripe->y();
    for (int i = 0; i < 3; ++i) {
        // 75 % of 120: 90 wide, at its height.
        EXPECT_EQ(page.CellHintFrames[i]->geometry(), QRect(stripeLeft + 3 + i * 94, stripeTop + 3, 90, 60));
        EXPECT_TRUE(page.CellHintFrames[i]->hasScaledContents());
    }
    // The 60-pixel frames plus 7 pixels of margin give 67; the width is 3 + 3 × 94 = 285.
    EXPECT_EQ(page.sCellHintVideoStripe->height(), 67);
    EXPECT_EQ(page.sCellHintVideoStripe->width(), 3 + 3 * 94);
    EXPECT_EQ(page.pCellHint->height(), stripeTop + 67 + 4);
    EXPECT_GE(page.pCellHint->width(), page.pbCellHintIcon->x() + stripeLeft + 3 + 3 * 94);

    // The next video's frames replace them.
    QPointer<QLabel> earlier = page.CellHintFrames.first();
    TScanItem* other = Video(QStringLiteral("other.mp4"));
    WriteFrames(*other, 2, "40x60");
    Show(page, other);
    EXPECT_TRUE(earlier.isNull());
    ASSERT_EQ(page.CellHintFrames.size(), 2);
    // Higher than 75 % of their width: not stretched.
    EXPECT_EQ(page.CellHintFrames[0]->size(), QSize(40, 60));
}

TEST_F(ScanViewStripeTest, VideoWithoutFramesEndsAtTheStripsTop)
{
    TScanPage& page = Page();
    TScanItem* noFolder = Video(QStringLiteral("a.mp4"));
    TScanItem* noJpeg = Video(QStringLiteral("b.mp4"));
    ASSERT_TRUE(QDir().mkpath(GetStripePath(*noJpeg)));
    // This folder holds only a .png, which counts as no frame, just like a missing folder.
    QFile other(GetStripePath(*noJpeg) + QStringLiteral("/S00000001.png"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    for (TScanItem* item : {noFolder, noJpeg}) {
        Show(page, item);
        EXPECT_TRUE(page.CellHintFrames.isEmpty());
        // With no frames the strip takes no height, so the panel ends at the strip's top.
        EXPECT_EQ(page.pCellHint->height(), page.sCellHintVideoStripe->y());
    }
}

} // namespace
