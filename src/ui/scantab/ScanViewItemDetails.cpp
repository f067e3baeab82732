// The details panel of the file under the mouse: its name, folder, size and
// time, its state pictures, the code of a failed file job and, for a video,
// its frame strip; sized to its texts and placed next to the cell.

#include "ui/scantab/ScanViewPage.h"

#include "engine/Scan.h"
#include "foundation/LibGenDateTexts.h"
#include "foundation/LibGenFileInfo.h"
#include "foundation/LibGenFolders.h"
#include "foundation/LibGenSizes.h"
#include "foundation/widgets/Shape.h"
#include "locations/ZipArchiveKind.h"
#include "model/ScanItem.h"
#include "model/ScanItemGroupState.h"
#include "model/ScanItemPaths.h"
#include "model/ScanItemThumbnails.h"
#include "platform/FileNames.h"
#include "settings/Lang.h"
#include "settings/Settings.h"
#include "ui/look/Container.h"
#include "ui/look/HintPanelBorder.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesApply.h"

#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace {

// Bits tested in the attribute word that GetFileInfo fills; each one chooses between two pictures
// of the details panel.
constexpr uint32_t kAttributeReadOnly = 0x1;
constexpr uint32_t kAttributeHidden = 0x2;
// Room around the strip's frames, and between two frames.
constexpr int32_t kStripeInset = 3;
constexpr int32_t kFrameGap = 4;
// The icon size kind of the panel's file-type picture.
constexpr int32_t kLargeIcons = 2;

// Shows the picture of ilCellHint; its index stays in "ImageIndex".
void showPicture(QLabel* label, int32_t index)
{
    // The index is stored even when no picture can be loaded, so the label's "ImageIndex" property
    // always names the last picture asked for.
    label->setProperty("ImageIndex", index);
    // Without the container the label keeps its previous pixmap, but it still takes the new index
    // and is shown.
    if (dmContainer != nullptr)
        label->setPixmap(QPixmap::fromImage(dmContainer->ilCellHint.Image(index)));
    label->show();
}

void setFontColour(QLabel* label, const QColor& colour)
{
    // Only the WindowText role of the label's palette changes; every other role it had is kept.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

int32_t rightEdge(const QWidget* control)
{
    // One past the last pixel, in the parent's coordinates: a label at x 29 that is 240 wide gives
    // 269.
    return control->x() + control->width();
}

platform::FileTime chosenTime(const WIN32_FILE_ATTRIBUTE_DATA& data, uint32_t kind)
{
    // Kind 0 gives the creation time and 1 the last access time; any other value, such as 2 or 7,
    // gives the last write time.
    switch (kind) {
    case 0:
        return data.ftCreationTime;
    case 1:
        return data.ftLastAccessTime;
    default:
        return data.ftLastWriteTime;
    }
}

} // namespace

void TScanPage::ShowItemDetails(const QRect& gridArea, const QRect& cell, const TScanItem* item)
{
    // A null item hides the panel and clears CellHintItem, so CellHintIconPaint draws nothing
    // afterwards.
    if (item == nullptr) {
        pCellHint->hide();
        CellHintItem = nullptr;
        return;
    }
    pCellHint->show();
    pCellHint->raise();
    // The icon's left inset is reused as the right margin: with the icon at x 5, the panel is 5
    // pixels wider than the widest label's right edge.
    const int32_t margin = pbCellHintIcon->x();
    // CellHintItem is set before the update, so the repaint draws this item's icon.
    CellHintItem = item;
    pbCellHintIcon->update();

    // Folder cards ask for no handle information, so the handle's link count is read only for
    // other items.
    const bool folderCard = item->Card != nullptr && item->Card->FF == FF_FOLDER;
    WIN32_FILE_ATTRIBUTE_DATA data;
    BY_HANDLE_FILE_INFORMATION handle;
    const int64_t size = GetFileInfo(GetItemPathFileName(*item), &data, folderCard ? nullptr : &handle);
    // A size of -1 means the information could not be read; the time is then cleared and the link,
    // visible and read-only pictures are hidden.
    if (size == -1) {
        lCellHintTime->clear();
        imCellHintLink->hide();
        imCellHintVisible->hide();
        imCellHintReadOnly->hide();
    } else {
        lCellHintTime->setText(FileTimeToText(chosenTime(data, Scan.Params.ItemDateType), true, true));
        showPicture(imCellHintVisible, (data.dwFileAttributes & kAttributeHidden) != 0 ? chHidden : chVisible);
        showPicture(imCellHintReadOnly, (data.dwFileAttributes & kAttributeReadOnly) != 0 ? chReadOnly : chWritable);
        // A reparse point always shows chLink. Otherwise n links from 1 to 8 show picture chLink +
        // n (3 links give chLink + 3), and 9 or more show chHardLinksMany.
        if ((data.dwFileAttributes & kAttributeReparsePoint) != 0)
            showPicture(imCellHintLink, chLink);
        else if (!folderCard && handle.nNumberOfLinks >= 1)
            showPicture(imCellHintLink, handle.nNumberOfLinks >= 9 ? int32_t(chHardLinksMany)
                                                                   : chLink + int32_t(handle.nNumberOfLinks));
        else
            imCellHintLink->hide();
    }
    // The archive picture appears only when archives are scanned and the item belongs to one.
    // Alterable archives get chArchive and others get chOtherArchive.
    if (Scan.Params.ScanArchives && item->ArchiveRef())
        showPicture(imCellHintZip, GetArchiveKind(GetArchivePath(*item)) == kAlterableArchive ? chArchive
                                                                                              : chOtherArchive);
    else
        imCellHintZip->hide();

    // A null name or folder leaves its label empty.
    lCellHintFilename->setText(item->Name != nullptr ? platform::displayName(*item->Name) : QString());
    lCellHintFolder->setText(item->Folder != nullptr ? platform::displayName(*item->Folder) : QString());
    // The size is grouped by GroupThousands with a space as separator, then followed by a space
    // and language text 11040.
    lCellHintSize->setText(GroupThousands(QString::number(item->Size), QStringLiteral(" ")) + u' ' +
                           GetLangText(11040));
    const TGroupItemState* state = item->GroupState.get();
    // Only a failed item shows its code, in upper-case hexadecimal: an ErrorCode of 31 reads ":
    // 0x1F" after language text 15036.
    if (state != nullptr && state->State == kItemInFault)
        lCellHintAnomalyCode->setText(GetLangText(15036) + QStringLiteral(": 0x") +
                                      QString::number(state->ErrorCode, 16).toUpper());
    else
        lCellHintAnomalyCode->clear();
    // The labels size themselves to their texts.
    for (QLabel* label : {lCellHintFilename, lCellHintFolder, lCellHintSize, lCellHintTime, lCellHintAnomalyCode})
        label->adjustSize();
    int32_t width = 0;
    // The anomaly code label is left out of the width, so a long code can reach past the panel's
    // edge.
    for (const QLabel* label : {lCellHintFilename, lCellHintFolder, lCellHintSize, lCellHintTime})
        width = std::max(width, rightEdge(label));
    // Only the width is set here; the height follows once the strip is known.
    pCellHint->resize(width + margin, pCellHint->height());

    const TThemeValues& theme = ThemeValues();
    sCellHintBackground->SetBrushColor(ToQColor(theme.ColorCellHintBack));
    sCellHintBackground->SetPenColor(ToQColor(theme.ColorCellHintBack));
    for (QLabel* label : {lCellHintFilename, lCellHintFolder, lCellHintSize, lCellHintTime, lCellHintAnomalyCode})
        setFontColour(label, ToQColor(theme.ColorCellHintFont));
    QPalette timePalette = lCellHintTime->palette();
    // The time label takes the panel's window colour as its own background.
    timePalette.setColor(QPalette::Window, pCellHint->palette().color(QPalette::Window));
    lCellHintTime->setPalette(timePalette);
    SetHintPanelBorder(pCellHint, theme.CellHintBorderStyle);

    // showStripe runs only for video cards, because of the short-circuit; it returns false when no
    // frame files exist.
    const bool framesShown = item->Card != nullptr && item->Card->FT == FT_VIDEO && showStripe(*item, margin);
    const int32_t stripeTop = sCellHintVideoStripe->y();
    // With frames, the panel ends 4 pixels below the strip. Without them it is cut at the strip's
    // top, which hides the strip: a strip at y 86 that is 57 tall gives 147, or 86.
    pCellHint->resize(pCellHint->width(), framesShown ? stripeTop + sCellHintVideoStripe->height() + 4 : stripeTop);
    // Inside the border, as a client-aligned shape.
    sCellHintBackground->setGeometry(pCellHint->contentsRect());
    // Placement comes last because it needs the final width and height.
    placeCellHint(gridArea, cell);
}

bool TScanPage::showStripe(const TScanItem& item, int32_t margin)
{
    // The previous item's frames are freed first, so frames never pile up from one item to the
    // next.
    qDeleteAll(CellHintFrames);
    CellHintFrames.clear();
    QStringList files;
    ListFolder(GetStripePath(item), &files, nullptr, 0, QStringLiteral("*.jpg"));
    // Sorting by name sets the frames' left-to-right order.
    files.sort();
    // With no files the strip shape keeps its old size and colour.
    if (files.isEmpty())
        return false;

    sCellHintVideoStripe->SetBrushColor(ToQColor(ThemeValues().ColorDataBack));
    // The setting is a percentage: 150 gives a factor of 1.5.
    const double scale = ReadSetting(Settings.VideoStripeHorizStretch) / 100.0;
    int32_t x = sCellHintVideoStripe->x() + kStripeInset;
    const int32_t y = sCellHintVideoStripe->y() + kStripeInset;
    int32_t lastHeight = 0;
    for (const QString& file : files) {
        // The stripe files are the program's own: Qt's reader may open them.
        const QImage picture(file);
        auto* frame = new QLabel(pCellHint);
        frame->setPixmap(QPixmap::fromImage(picture));
        int32_t width = picture.width();
        lastHeight = picture.height();
        // Frames are stretched only when the factor is not 1 and the height is below the stretched
        // width: a 160x90 frame at 1.5 has 90 < 240, so it becomes 240 wide.
        if (scale != 1.0 && lastHeight < scale * picture.width()) {
            frame->setScaledContents(true);
            width = int32_t(scale * picture.width());
        }
        frame->setGeometry(x, y, width, lastHeight);
        frame->show();
        frame->raise();
        CellHintFrames.append(frame);
        // Each frame starts 4 pixels after the previous one ends.
        x += width + kFrameGap;
    }
    // The width covers the inset, the frames and the gap after the last frame: one 240-wide frame
    // gives 3 + 240 + 4 = 247. The height is the last frame's height plus 7.
    sCellHintVideoStripe->resize(x - sCellHintVideoStripe->x(), lastHeight + 7);
    // The panel only grows here, to fit the strip's right edge plus the margin; it never shrinks.
    pCellHint->resize(std::max(pCellHint->width(), margin + rightEdge(sCellHintVideoStripe)), pCellHint->height());
    return true;
}

void TScanPage::placeCellHint(const QRect& gridArea, const QRect& cell)
{
    // Right and bottom edges as the grid measures them: one past the last
    // pixel.
    const int32_t gridRight = gridArea.x() + gridArea.width();
    const int32_t gridBottom = gridArea.y() + gridArea.height();
    const int32_t cellBottom = cell.y() + cell.height();
    const int32_t width = pCellHint->width();
    const int32_t height = pCellHint->height();
    // The mouse position is taken in pRight's coordinates, the same ones the panel is moved in.
    const int32_t mouseX = pRight->mapFromGlobal(QCursor::pos()).x();
    // The panel starts 35 pixels left of the mouse if it then fits inside the grid. Otherwise it
    // sits 25 pixels in from the grid's right edge, never left of 0: with gridRight 800, width 300
    // and mouse at 600, 565 + 300 > 800 gives 475.
    const int32_t left = mouseX - 35 + width <= gridRight ? mouseX - 35 : std::max(0, gridRight - width - 25);
    // The panel goes 8 pixels below the cell if it fits above the grid's bottom; otherwise it goes
    // above the cell with a 5-pixel gap.
    const int32_t top = cellBottom + 8 + height <= gridBottom ? cellBottom + 8 : cell.y() - height - 5;
    pCellHint->move(left, top);
}

void TScanPage::CellHintIconPaint(QPainter& painter)
{
    // Nothing is painted without a shown item or a grid to ask for the icon.
    if (CellHintItem == nullptr || Scan.Grid == nullptr)
        return;
    // The large icon is stretched to the whole paint box.
    const QImage icon = Scan.Grid->ItemIcon(*CellHintItem, kLargeIcons);
    if (!icon.isNull())
        painter.drawImage(pbCellHintIcon->rect(), icon);
}

void TScanPage::HideItemDetails()
{
    // Clearing the item as well keeps the icon paint from reading an item the grid has freed.
    pCellHint->hide();
    CellHintItem = nullptr;
}
