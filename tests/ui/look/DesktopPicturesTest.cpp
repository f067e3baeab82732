/*
 * Checks how theme icon names become the program's pictures. DesktopPicture renders a row of
 * DesktopPictureTable at a requested size from the current icon theme. The fixture pins that theme
 * to Adwaita and restores it afterwards. The cases require: every table row resolves and names a
 * distinct list slot; the container's lists match the table's pictures or stay blank; and
 * FillEmptyThemePictures fills only the theme lists and glyph buttons that are empty.
 */
#include "ui/look/Container.h"
#include "ui/look/DesktopPictures.h"
#include "ui/look/ThemeValues.h"

#include <QAbstractButton>
#include <QIcon>
#include <QSet>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// True when every pixel is fully transparent. A null image has no pixels, so it also counts as
// blank.
bool isBlank(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() != 0)
                return false;
    return true;
}

class DesktopPictures : public ::testing::Test {
protected:
    // Fixing the icon theme makes results independent of the desktop's own theme. The previous
    // name is kept so that TearDown can restore it for later tests.
    void SetUp() override
    {
        m_theme = QIcon::themeName();
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    }
    void TearDown() override { QIcon::setThemeName(m_theme); }

private:
    QString m_theme;
};

TEST_F(DesktopPictures, EveryNamedPictureResolvesOnceInAdwaita)
{
    // Collects each (list, index) pair seen so far, so that a slot named by two table rows is
    // reported.
    QSet<QPair<int, int>> seen;
    for (const TDesktopPicture& row : DesktopPictureTable()) {
        SCOPED_TRACE(std::string(row.IconName) + " at " + std::to_string(int(row.List)) + "/" +
                     std::to_string(row.Index));
        const QImage picture = DesktopPicture(row.List, row.Index, QSize(16, 16));
        EXPECT_FALSE(QIcon::fromTheme(QLatin1String(row.IconName)).isNull());
        ASSERT_FALSE(picture.isNull());
        EXPECT_FALSE(isBlank(picture));
        EXPECT_FALSE(seen.contains({int(row.List), row.Index})) << "named twice";
        seen.insert({int(row.List), row.Index});
    }
    EXPECT_LE(ThemeGlyphButtons().size(), size_t(10));
    // Another shape gets the icon centred, not stretched: the band above a
    // square icon in a tall list stays clear.
    const QImage tall = DesktopPicture(TPictureList::IconGP, 1, QSize(48, 60));
    ASSERT_EQ(tall.size(), QSize(48, 60));
    EXPECT_TRUE(isBlank(tall.copy(0, 0, 48, 5)));
    EXPECT_FALSE(isBlank(tall.copy(0, 6, 48, 48)));
    // Index 0 of PopupMenuGrid has no table row, so no picture is made for it.
    EXPECT_TRUE(DesktopPicture(TPictureList::PopupMenuGrid, 0, QSize(16, 16)).isNull());
    // The message dialog's kinds each have their own picture, and no other
    // number has one.
    for (int32_t kind = 0; kind < 4; ++kind)
        EXPECT_FALSE(isBlank(MessagePicture(kind, QSize(50, 50)))) << kind;
    EXPECT_NE(MessagePicture(0, QSize(50, 50)), MessagePicture(1, QSize(50, 50)));
    EXPECT_TRUE(MessagePicture(4, QSize(50, 50)).isNull());
    EXPECT_TRUE(MessagePicture(-1, QSize(50, 50)).isNull());
}

// A picture the table does not name is left empty, never a made-up mark;
// the hard-link counts are the one designed exception.
TEST_F(DesktopPictures, TheImageModuleDrawsOnlyTableIconsOrNothing)
{
    TdmContainer container;
    const struct {
        const char* name;
        const TThemeImageList& list;
        TPictureList kind;
    } lists[] = {
        {"ilPopupMenuGrid", container.ilPopupMenuGrid, TPictureList::PopupMenuGrid},
        {"ilCellHint", container.ilCellHint, TPictureList::CellHint},
        {"ilHelpIcons", container.ilHelpIcons, TPictureList::HelpIcons},
        {"ilTreeExDirs", container.ilTreeExDirs, TPictureList::TreeExDirs},
        {"ilPopupDirs", container.ilPopupDirs, TPictureList::PopupDirs},
        {"ilClouds", container.ilClouds, TPictureList::Clouds},
    };
    for (const auto& l : lists) {
        for (int32_t i = 0; i < l.list.Count(); ++i) {
            SCOPED_TRACE(std::string(l.name) + " " + std::to_string(i));
            // The hard-link count pictures are drawn by the container itself, so they are only
            // required to be non-blank. Every other slot must equal the table's picture or stay
            // blank.
            const bool linkCount = l.kind == TPictureList::CellHint && i >= chHardLinks1 && i <= chHardLinksMany;
            const QImage expected = DesktopPicture(l.kind, i, QSize(l.list.Width(), l.list.Height()));
            if (linkCount)
                EXPECT_FALSE(isBlank(l.list.Image(i)));
            else if (expected.isNull())
                EXPECT_TRUE(isBlank(l.list.Image(i)));
            else
                EXPECT_EQ(l.list.Image(i).convertToFormat(QImage::Format_ARGB32),
                          expected.convertToFormat(QImage::Format_ARGB32));
        }
    }
    // Folders and drives are told apart by their icons.
    EXPECT_NE(container.ilTreeExDirs.Image(tdFolder), container.ilTreeExDirs.Image(tdFixedDrive));
    EXPECT_FALSE(isBlank(container.ilTreeExDirs.Image(tdFolder)));
    // Every node's icon shows on the tree's white: some of it is coloured
    // or dark, not only white and pale grey.
    for (int32_t kind = 0; kind < container.ilTreeExDirs.Count(); ++kind) {
        // Kinds without a table picture are skipped, since they are blank.
        if (DesktopPicture(TPictureList::TreeExDirs, kind, QSize(16, 16)).isNull())
            continue;
        const QImage icon = container.ilTreeExDirs.Image(kind).convertToFormat(QImage::Format_ARGB32);
        int shown = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x) {
                const QColor c = icon.pixelColor(x, y);
                // A pixel counts when it is more than half opaque and its darkest channel is below
                // 160, that is, coloured or dark. At least 8 such pixels are required.
                shown += c.alpha() > 128 && std::min({c.red(), c.green(), c.blue()}) < 160;
            }
        EXPECT_GE(shown, 8) << "tree kind " << kind;
    }
}

TEST_F(DesktopPictures, WhatTheThemeLeftEmptyTakesTheDesktopsPictures)
{
    // Fresh theme values are loaded, and the cleared lists stand for a theme that supplied no
    // pictures. ilColumn0 then gets one 18x20 red picture of its own.
    InitThemeValues();
    TThemeValues& v = ThemeValues();
    v.ilIconGPNormal.Clear();
    v.ilIconGPSmall.Clear();
    v.ilColumn0.Clear();
    v.ilMainTabs.Clear();
    QImage own(18, 20, QImage::Format_ARGB32);
    own.fill(Qt::red);
    v.ilColumn0.Add(own);
    QWidget form;
    // One tool button is made for each glyph name, so that the fill can find the buttons by object
    // name. The form owns them.
    for (const char* name : ThemeGlyphButtons())
        (new QToolButton(&form))->setObjectName(QLatin1String(name));
    auto* stop = form.findChild<QAbstractButton*>(QStringLiteral("sbStopRef"));
    QPixmap ownGlyph(16, 16);
    ownGlyph.fill(Qt::red);
    stop->setIcon(QIcon(ownGlyph));
    // The cache key identifies this exact icon, so it shows later whether the fill replaced it.
    const qint64 ownKey = stop->icon().cacheKey();

    FillEmptyThemePictures(v, &form);

    ASSERT_EQ(v.ilIconGPNormal.Count(), 4);
    ASSERT_EQ(v.ilIconGPSmall.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(isBlank(v.ilIconGPNormal.Image(i))) << i;
        // The small variant of each group picture is expected at 24x30.
        EXPECT_EQ(v.ilIconGPSmall.Image(i).size(), QSize(24, 30)) << i;
    }
    EXPECT_NE(v.ilIconGPNormal.Image(1), v.ilIconGPNormal.Image(2));
    ASSERT_EQ(v.ilMainTabs.Count(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(isBlank(v.ilMainTabs.Image(i))) << i;
    // The theme's own pictures stay, even when fewer than the list holds.
    ASSERT_EQ(v.ilColumn0.Count(), 1);
    // Pixel (9, 10) lies inside the red 18x20 picture, which proves the theme's own picture was
    // kept rather than replaced.
    EXPECT_EQ(v.ilColumn0.Image(0).pixelColor(9, 10), QColor(Qt::red));
    for (const char* name : ThemeGlyphButtons())
        EXPECT_FALSE(form.findChild<QAbstractButton*>(QLatin1String(name))->icon().isNull()) << name;
    EXPECT_EQ(stop->icon().cacheKey(), ownKey);
    // The theme values are reset so that later tests do not see the cleared and red-filled lists.
    InitThemeValues();
}

} // namespace
