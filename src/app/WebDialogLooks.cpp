#include "app/WebDialogLooks.h"

#include "foundation/widgets/LibGenControls.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesApply.h"
#include "ui/look/ThemesParsers.h"

#include <QFont>
#include <QWidget>

void ApplyWebDialogLooks(QWidget* form, QWidget* top)
{
    QFont designFont(QStringLiteral("Tahoma"));
    designFont.setPixelSize(11);
    form->setFont(designFont);
    const TThemeValues& theme = ThemeValues();
    if (!theme.DefaultFont.Name.isEmpty() && theme.DefaultFont.Size != 0)
        ThemeFont(form, theme.DefaultFont, tfAll, 1.0f);
    // Equal colours mean a theme without bands: the system's own then.
    if (theme.ColorMsgBoxTopBack != theme.ColorMsgBoxBottomBack) {
        SetBackgroundColour(top, ToQColor(theme.ColorMsgBoxTopBack));
        SetBackgroundColour(form, ToQColor(theme.ColorMsgBoxBottomBack));
    }
}
