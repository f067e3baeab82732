#include "ui/main/folders/MainFilesGrid.h"

#include "foundation/widgets/LibGenTextFit.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesApply.h"

#include <QPainter>

void TFilesGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const TThemeValues& theme = ThemeValues();
    const bool header = index.row() == 0;
    const bool selected = !header && (option.state & QStyle::State_Selected);
    const TColor text = selected ? theme.ColorTreeExCaptionSelectedFont : theme.TreeExCaptionFont.Colour;
    const TColor back = selected ? theme.ColorTreeExCaptionSelectedBack : theme.ColorTreeExCaptionBack;

    painter->save();
    painter->setFont(option.font);
    // A data row reaches one pixel further down, over the grid line.
    const QRect fill = header ? option.rect : option.rect.adjusted(0, 0, 0, 1);
    painter->fillRect(fill, ToQColor(back));
    painter->setPen(ToQColor(text));
    const QString shown = EllipsizeText(*painter, option.rect.width() - 6, index.data().toString(), true);
    painter->drawText(option.rect.adjusted(3, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
    painter->restore();
}
