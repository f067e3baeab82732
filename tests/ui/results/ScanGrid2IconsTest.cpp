/*
 * Tests TFileIconCache, which looks icons up by MIME type through its Lookup function and hands
 * out pixmaps kSide pixels square. The fixture replaces Lookup with one that counts calls per type
 * and paints each type in a colour of its own, or returns a null icon while failing is set, so
 * that sharing and retries show in the counts and pixels. The last test uses a cache as built,
 * with its default Lookup.
 */
#include "ui/results/ScanGrid2Icons.h"

#include "filekinds/IdCardsCard.h"
#include "model/ScanItemTestSupport.h"
#include "platform/FileNames.h"
#include "support/LogCapture.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <map>

namespace {

class FileIconCacheTest : public scanitemtest::ScanItemFixture {
protected:
    void SetUp() override
    {
        ScanItemFixture::SetUp();
        cache.Lookup = [this](const QMimeType& type) {
            ++lookups[type.name()];
            if (failing)
                return QIcon();
            // One colour per type, so that sharing shows in the pixels.
            QPixmap pixmap(64, 64);
            // qHash of the type name gives the colour, with the alpha byte forced to fully opaque
            // so the pixel compares as drawn.
            pixmap.fill(QColor::fromRgb(uint32_t(qHash(type.name())) | 0xFF000000u));
            return QIcon(pixmap);
        };
        // The folder card's FF marks it as a folder; the file card keeps its default.
        folder.FF = FF_FOLDER;
    }

    QPixmap IconOf(const QString& name, bool isFolder = false)
    {
        auto item = Make(QStringLiteral("/files"), name, 10);
        item->Card = isFolder ? &folder : &file;
        return cache.GetExtensionIcon(*item);
    }

    TFileIconCache cache;
    IdCard file;
    IdCard folder;
    std::map<QString, int> lookups;
    bool failing = false;
};

TEST_F(FileIconCacheTest, TypesShareOneIconAndOneLookup)
{
    // A name whose bytes are not valid UTF-8; its type still comes from the .png extension, so it
    // shares plain.png's icon.
    const QString bad = platform::nameFromBytes(QByteArray("caf\xe9.png"));
    struct Case {
        QString a;
        QString b;
        bool bFolders;
        QString type; // the MIME type both are keyed by
    };
    const Case cases[] = {
        {QStringLiteral("a.JPG"), QStringLiteral("b.jpg"), false, QStringLiteral("image/jpeg")},
        {QStringLiteral("README"), QStringLiteral("notes"), false, QStringLiteral("application/octet-stream")},
        {QStringLiteral("photos"), QStringLiteral("music.mp3"), true, QStringLiteral("inode/directory")},
        {bad, QStringLiteral("plain.png"), false, QStringLiteral("image/png")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        const QPixmap first = IconOf(c.a, c.bFolders);
        const QPixmap second = IconOf(c.b, c.bFolders);
        // Two names of one type cause a single lookup and get the same cached pixmap back, as the
        // equal cacheKey shows.
        EXPECT_EQ(lookups[c.type], 1);
        ASSERT_FALSE(first.isNull());
        EXPECT_EQ(first.cacheKey(), second.cacheKey());
        EXPECT_EQ(first.size(), QSize(TFileIconCache::kSide, TFileIconCache::kSide));
    }
}

TEST_F(FileIconCacheTest, LongExtensionsThatBeginAlikeKeepTheirOwnIcons)
{
    const QPixmap one = IconOf(QStringLiteral("a.torrentx"));
    const QPixmap two = IconOf(QStringLiteral("b.torrent"));
    const QPixmap book = IconOf(QStringLiteral("c.epub"));
    // Two extensions where one begins with the other still map to different MIME types, and so to
    // different colours.
    EXPECT_NE(cache.MimeNameFor(QStringLiteral("b.torrent"), false), cache.MimeNameFor(QStringLiteral("a.torrentx"), false));
    EXPECT_NE(one.toImage().pixel(0, 0), two.toImage().pixel(0, 0));
    EXPECT_NE(two.toImage().pixel(0, 0), book.toImage().pixel(0, 0));
}

TEST_F(FileIconCacheTest, AFailedLookupIsLoggedAndAskedAgain)
{
    zt::test::LogCapture log;
    failing = true;
    EXPECT_TRUE(IconOf(QStringLiteral("a.png")).isNull());
    // A failed lookup is logged once under the ScanGrid2 category.
    EXPECT_EQ(log.records(QStringLiteral("ScanGrid2")), QStringList({QStringLiteral("CreateNewHandleIcon: ICON ERROR")}));
    failing = false;
    EXPECT_FALSE(IconOf(QStringLiteral("a.png")).isNull());
    // The null result was not cached, so the second call looked image/png up again.
    EXPECT_EQ(lookups[QStringLiteral("image/png")], 2);
}

TEST(FileIconTheme, TheDefaultThemeGivesFileTypesAndFoldersAnIcon)
{
    TFileIconCache cache;
    for (const char* name : {"a.png", "b.mp3", "c.mp4", "README"}) {
        const QPixmap icon = cache.IconForName(QString::fromLatin1(name), false);
        EXPECT_EQ(icon.size(), QSize(TFileIconCache::kSide, TFileIconCache::kSide)) << name;
    }
    EXPECT_FALSE(cache.IconForName(QStringLiteral("photos"), true).isNull());
}

} // namespace
