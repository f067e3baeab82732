/*
 * Paints the distribution dialog's illustrations on transparent pixmaps of the requested size:
 * numbered discs for the three steps, a parent folder branching to one group's folder with sheets
 * falling into it, and a stair of three folders for the nested levels. drawFolder and drawBranch
 * serve the pictures that show folders. Positions are fixed pixel offsets, some measured from the
 * given width and height.
 */
#include "ui/dialogs/CM2SubFoldersPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kFolderFill(0xF2, 0xC7, 0x5C);
const QColor kFolderEdge(0xB0, 0x86, 0x22);
const QColor kLine(0x80, 0x80, 0x80);
const QColor kStepColour(0x0F, 0x84, 0xB5);

// Transparent, so the panel shows through everywhere no shape is drawn.
QPixmap blank(int width, int height)
{
    QPixmap picture(width, height);
    picture.fill(Qt::transparent);
    return picture;
}

void drawFolder(QPainter& painter, const QRectF& box)
{
    QPainterPath tab;
    // The tab is 40% of the width, drawn at twice 18% of the height. The body starts at 18% and
    // covers the tab's lower half, so only its rounded top shows above the folder.
    const qreal tabWidth = box.width() * 0.4;
    const qreal tabHeight = box.height() * 0.18;
    tab.addRoundedRect(QRectF(box.left(), box.top(), tabWidth, tabHeight * 2), 2, 2);
    painter.setPen(QPen(kFolderEdge, 1));
    painter.setBrush(kFolderFill.darker(110));
    painter.drawPath(tab);
    painter.setBrush(kFolderFill);
    painter.drawRoundedRect(QRectF(box.left(), box.top() + tabHeight, box.width(), box.height() - tabHeight), 3, 3);
}

// An elbow from below a folder to the left of the next level.
void drawBranch(QPainter& painter, QPointF from, QPointF to)
{
    painter.setPen(QPen(kLine, 1, Qt::DotLine));
    // Down from `from` to the height of `to`, then across, with the corner at (from.x, to.y).
    painter.drawLine(from, QPointF(from.x(), to.y()));
    painter.drawLine(QPointF(from.x(), to.y()), to);
}

} // namespace

QPixmap SubFolderStepsPicture(int width, int height)
{
    QPixmap picture = blank(width, height);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // Level with the top of the criteria list, the parent folder's edit and
    // the mode's choices, in the rows of the picture, which starts 12 pixels
    // down the panel.
    const int centres[] = {20, 188, 228};
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(14);
    painter.setFont(font);
    for (int step = 0; step < 3; ++step) {
        // A disc 22 pixels wide, centred on the middle column at that step's height.
        const QRectF disc(width / 2.0 - 11, centres[step] - 11, 22, 22);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kStepColour);
        painter.drawEllipse(disc);
        painter.setPen(Qt::white);
        painter.drawText(disc, Qt::AlignCenter, QString::number(step + 1));
    }
    return picture;
}

QPixmap OneSubFolderPicture(int width, int height)
{
    QPixmap picture = blank(width, height);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF parent(20, height - 120, 64, 48);
    drawFolder(painter, parent);
    const QRectF group(width - 60, height - 56, 44, 33);
    drawBranch(painter, QPointF(parent.left() + 20, parent.bottom()), QPointF(group.left() - 4, group.center().y()));
    drawFolder(painter, group);
    // Files of one group dropping into the folder.
    painter.setPen(QPen(kLine, 1));
    painter.setBrush(Qt::white);
    for (int n = 0; n < 3; ++n) {
        // Each sheet sits 30 pixels right and 14 pixels lower than the one before. Its line starts
        // 4 pixels below its bottom edge and ends 6 pixels above the group folder.
        const QRectF sheet(width - 150 + n * 30, 40 + n * 14, 22, 28);
        painter.drawRect(sheet);
        painter.drawLine(sheet.center() + QPointF(0, 18), QPointF(group.center().x(), group.top() - 6));
    }
    return picture;
}

QPixmap NestedSubFoldersPicture(int width, int height)
{
    QPixmap picture = blank(width, height);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    // The first folder's top is 110 pixels above the bottom edge. Each next folder is 22 tall with
    // a 10-pixel gap and indented 6 pixels more, so the last one ends 24 pixels above the bottom
    // edge.
    qreal top = height - 110;
    for (int level = 0; level < 3; ++level) {
        const QRectF box(4 + level * 6, top, 30, 22);
        drawFolder(painter, box);
        top += 32;
    }
    return picture;
}
