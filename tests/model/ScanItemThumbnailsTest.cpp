#include "model/ScanItemTestSupport.h"

#include "foundation/ExceptionEx.h"
#include "model/ScanItemPaths.h"
#include "model/ScanItemThumbnails.h"
#include "platform/Locations.h"
#include "platform/PngImage.h"

#include <QFile>

using namespace scanitemtest;

namespace {

class ScanItemThumbnailsTest : public ScanItemFixture {};

TEST_F(ScanItemThumbnailsTest, ThumbnailAndStripePathsFollowTheKeyAndTheCard)
{
    const auto video = Make(QStringLiteral("/films"), QStringLiteral("a.mp4"));
    const QString key = GetKeyText(*video);
    const QString folder = platform::workingCacheDir(QStringLiteral("THUMB/Video")) + u'/' + key.left(2) + u'/' +
                           key.mid(1, 16);
    EXPECT_EQ(GetThumbnailPath(*video), folder + QStringLiteral("/Thumbnail.jpg"));
    EXPECT_EQ(GetStripePath(*video), folder + QStringLiteral("/Stripe"));
    EXPECT_EQ(GetStripeFramePath(*video, 26), folder + QStringLiteral("/Stripe/S0000001A.jpg"));
    EXPECT_EQ(GetStripeFramePath(*video, 0xFFFFFFFF), folder + QStringLiteral("/Stripe/SFFFFFFFF.jpg"));
    const QString otherKey = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    EXPECT_EQ(GetStripeFolder(*video, otherKey), video->GetThumbFolder(otherKey) + QStringLiteral("/Stripe"));

    // Cards that keep transparency cache PNG files.
    const auto png = Make(QStringLiteral("/pictures"), QStringLiteral("b.png"));
    EXPECT_TRUE(GetThumbnailPath(*png).startsWith(platform::workingCacheDir(QStringLiteral("THUMB/Image")) + u'/'));
    EXPECT_TRUE(GetThumbnailPath(*png).endsWith(QStringLiteral("/Thumbnail.png")));
}

TEST_F(ScanItemThumbnailsTest, APngImageIsSavedAsItStandsWhateverThePathsExtension)
{
    const auto video = Make(QStringLiteral("/films"), QStringLiteral("a.mp4"));
    EXPECT_EQ(SaveThumbnailPng(*video, nullptr), 1);
    EXPECT_FALSE(ThumbnailExists(*video));

    platform::PngImage png;
    png.Create(3, 2);
    png.CreateAlpha();
    ASSERT_EQ(SaveThumbnailPng(*video, &png), 0);
    EXPECT_TRUE(ThumbnailExists(*video));
    QFile file(GetThumbnailPath(*video));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), png.Encode());
    file.close();

    // A folder in the thumbnail's place: the exception, and nothing else.
    const auto other = Make(QStringLiteral("/films"), QStringLiteral("b.mp4"));
    ASSERT_TRUE(QDir().mkpath(GetThumbnailPath(*other)));
    EXPECT_THROW(SaveThumbnailPng(*other, &png), ExceptionEx);
    EXPECT_EQ(QDir(QFileInfo(GetThumbnailPath(*other)).path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

} // namespace
