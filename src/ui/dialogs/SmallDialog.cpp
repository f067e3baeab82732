/*
 * The base class of the small modal dialogs, and two helpers that build their buttons and apply
 * the theme's font and colours.
 */
#include "ui/dialogs/SmallDialog.h"

#include "foundation/widgets/LibGenControls.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesApply.h"
#include "ui/look/ThemesParsers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace {

// The modal result a cancel ends with, through reject.
constexpr int kModalCancel = 2;

} // namespace

TSmallDialog::TSmallDialog(QWidget* owner, Qt::WindowFlags flags)
    : QDialog(owner, flags)
{
    setModal(true);
}

void TSmallDialog::reject()
{
    done(kModalCancel);
}

void TSmallDialog::keyPressEvent(QKeyEvent* event)
{
    // QDialog would cancel on Escape. Enter stays QDialog's.
    if (event->key() == Qt::Key_Escape) {
        // Accepting the key keeps it from QDialog, which would otherwise call reject.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

QPushButton* MakeDialogButton(QWidget* parent, const char* name, const QRect& place)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    // Without auto-default, a focused button does not take over as default, so Enter keeps going
    // to the designated default button.
    button->setAutoDefault(false);
    return button;
}

void ApplySmallDialogLook(QWidget* form, QWidget* top, const QString& fallbackFont)
{
    const TThemeValues& theme = ThemeValues();
    // The theme's font is used only when both its name and its size are set.
    const TThemeFont spec = !theme.DefaultFont.Name.isEmpty() && theme.DefaultFont.Size != 0
                                ? theme.DefaultFont
                                : ParseFontSpec(fallbackFont);
    ThemeFont(form, spec, tfAll, 1.0f);
    // When the top and bottom colours are equal, the form keeps its background and the top panel
    // takes the palette's base colour.
    if (theme.ColorMsgBoxTopBack != theme.ColorMsgBoxBottomBack) {
        SetBackgroundColour(top, ToQColor(theme.ColorMsgBoxTopBack));
        SetBackgroundColour(form, ToQColor(theme.ColorMsgBoxBottomBack));
    } else {
        SetBackgroundColour(top, QApplication::palette().color(QPalette::Base));
    }
}
