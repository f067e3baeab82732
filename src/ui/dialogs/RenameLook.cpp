#include "ui/dialogs/RenameLook.h"

#include "foundation/widgets/LibGenControls.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesApply.h"
#include "ui/look/ThemesParsers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QWidget>

void ApplyRenameDialogLook(QWidget* form, QWidget* top)
{
    const TThemeValues& theme = ThemeValues();
    const TThemeFont spec = !theme.DefaultFont.Name.isEmpty() && theme.DefaultFont.Size != 0
                                ? theme.DefaultFont
                                : ParseFontSpec(QStringLiteral("(Tahoma, 8, 0x00, 0x000000)"));
    ThemeFont(form, spec, tfAll, 1.0f);
    if (theme.ColorMsgBoxTopBack != theme.ColorMsgBoxBottomBack) {
        SetBackgroundColour(top, ToQColor(theme.ColorMsgBoxTopBack));
        SetBackgroundColour(form, ToQColor(theme.ColorMsgBoxBottomBack));
    } else {
        SetBackgroundColour(top, QApplication::palette().color(QPalette::Base));
    }
}

void ApplyRenamePreviewLook(QAbstractItemView* preview)
{
    const TThemeValues& theme = ThemeValues();
    const QString font = ToQColor(theme.ColorExifFont).name();
    const QString back = ToQColor(theme.ColorExifBack).name();
    const QString fixedBack = ToQColor(theme.ColorExifFixedBack).name();
    preview->setStyleSheet(
        QStringLiteral("QTableView { background-color: %1; color: %2; outline: 0; }"
                       "QTableView::item, QTableView::item:focus, QTableView::item:hover, QTableView::item:selected"
                       " { background-color: %1; color: %2; border: none; padding-left: 1px; }"
                       "QHeaderView::section { background-color: %3; color: %2; font-weight: bold;"
                       " padding-left: 10px; border: none; border-right: 1px solid %4;"
                       " border-bottom: 1px solid %4; }")
            .arg(back, font, fixedBack, QColor(fixedBack).darker(130).name()));
}
