#include "ui/dialogs/RenameLook.h"

#include "foundation/widgets/LibGenControls.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesApply.h"
#include "ui/look/ThemesParsers.h"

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
