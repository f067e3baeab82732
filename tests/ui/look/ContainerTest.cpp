/*
 * Checks that TdmContainer builds each of its image lists with the expected picture count and cell
 * size. It also checks that the global dmContainer points at a live container and is null after
 * that container is destroyed. The named index constants must select distinct pictures, and Draw
 * must accept only indexes inside a list.
 */
#include "ui/look/Container.h"

#include <QPainter>
#include <gtest/gtest.h>

namespace {

TEST(Container, ListsHoldTheirSizesCountsAndFixedIndexes)
{
    {
        TdmContainer container;
        // Constructing the container registers it in dmContainer.
        EXPECT_EQ(dmContainer, &container);
        const struct {
            const char* name;
            const TThemeImageList& list;
            int w, h, count;
        } lists[] = {
            {"vilAboutZtv", container.vilAboutZtv, 615, 100, 1},
            {"ilPopupMenuGrid", container.ilPopupMenuGrid, 16, 16, 68},
            {"ilCellHint", container.ilCellHint, 16, 16, 17},
            {"ilHelpIcons", container.ilHelpIcons, 27, 27, 3},
            {"ilTreeExArrow", container.ilTreeExArrow, 15, 15, 4},
            {"ilTreeExDirs", container.ilTreeExDirs, 16, 16, 35},
            {"ilPopupDirs", container.ilPopupDirs, 16, 16, 10},
            {"vilFileX", container.vilFileX, 380, 150, 2},
            {"ilClouds", container.ilClouds, 21, 18, 13},
            {"ilDependencies", container.ilDependencies, 21, 21, 1},
        };
        for (const auto& l : lists) {
            EXPECT_EQ(l.list.Count(), l.count) << l.name;
            EXPECT_EQ(l.list.Width(), l.w) << l.name;
            EXPECT_EQ(l.list.Height(), l.h) << l.name;
            // Every picture in a list is checked to have the list's cell size, not just the first.
            for (int i = 0; i < l.list.Count(); ++i)
                EXPECT_EQ(l.list.Image(i).size(), QSize(l.w, l.h)) << l.name << " " << i;
        }
        // Pictures looked up by name in icGeneric are expected to have the same sizes as the
        // matching list entries.
        EXPECT_EQ(container.icGeneric.value(QStringLiteral("ZTV\\0")).size(), QSize(615, 100));
        EXPECT_EQ(container.icGeneric.value(QStringLiteral("1-imCritFileX")).size(), QSize(380, 150));

        // The fixed indexes are pictures of their own; 0 of ilCellHint is empty.
        const QImage empty = container.ilCellHint.Image(chEmpty);
        EXPECT_EQ(empty.pixelColor(8, 8).alpha(), 0);
        EXPECT_GT(container.ilCellHint.Image(chOtherArchive).pixelColor(8, 8).alpha(), 0);
        EXPECT_NE(container.ilTreeExDirs.Image(tdFolder), container.ilTreeExDirs.Image(tdFixedDrive));
        EXPECT_NE(container.ilTreeExArrow.Image(0), container.ilTreeExArrow.Image(2));

        // Draws by index are checked.
        QImage canvas(16, 16, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        // tdCompareFiles is the last valid index of ilTreeExDirs, so Draw succeeds there. One past
        // it, or -1, makes Draw return false.
        EXPECT_TRUE(container.ilTreeExDirs.Draw(painter, canvas.rect(), tdCompareFiles));
        EXPECT_FALSE(container.ilTreeExDirs.Draw(painter, canvas.rect(), tdCompareFiles + 1));
        EXPECT_FALSE(container.ilTreeExDirs.Draw(painter, canvas.rect(), -1));
        // ilTreeExDirs holds 35 pictures, so index 35 gives a null image.
        EXPECT_TRUE(container.ilTreeExDirs.Image(35).isNull());
    }
    // The container went out of scope with the block above, which must have cleared dmContainer.
    EXPECT_EQ(dmContainer, nullptr);
}

} // namespace
