/*
 * Stateless helpers that act directly on Qt controls. They set placeholder text, retitle combo
 * items, filter keys for decimal edits, and paint a background colour. IsKeyDown maps Windows
 * virtual-key codes onto Qt's modifier flags and reads them from the live keyboard state, not from
 * an event.
 */
#include "foundation/widgets/LibGenControls.h"

#include <QAbstractSpinBox>
#include <QColor>
#include <QPalette>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>

#include <algorithm>

void SetCueBanner(QLineEdit* edit, const QString& text)
{
    edit->setPlaceholderText(text);
}

void SetComboItemTexts(QComboBox* combo, const std::array<QString, 6>& texts)
{
    // The index is read before the texts change and set back afterwards.
    const int selected = combo->currentIndex();
    // The count is capped by both the combo and the array. A 3-item combo takes texts[0] to
    // texts[2], and a 10-item combo keeps items 6 to 9 as they were.
    const int count = std::min(combo->count(), int(texts.size()));
    for (int i = 0; i < count; ++i)
        combo->setItemText(i, texts[size_t(i)]);
    combo->setCurrentIndex(selected);
}

void FilterDecimalKey(const QWidget* control, QChar& key)
{
    // Codes below 32 are control characters such as backspace, so editing keys are never refused.
    if (key.unicode() < 32 || (key >= QLatin1Char('0') && key <= QLatin1Char('9')))
        return;
    if (key == QLatin1Char('.') || key == QLatin1Char(',')) {
        QString text;
        if (const auto* edit = qobject_cast<const QLineEdit*>(control))
            text = edit->text();
        else if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(control))
            text = spin->text();
        // A separator is let through only while the text has none yet. For example, "1,5" refuses
        // a further "." as well as a further ",". A control that is neither a line edit nor a spin
        // box reads as empty, so it accepts one separator.
        if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char(',')))
            return;
    }
    key = QChar(0);
}

bool IsKeyDown(int32_t virtualKey)
{
    using namespace VirtualKeys;
    Qt::KeyboardModifier modifier;
    switch (virtualKey) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
        modifier = Qt::ShiftModifier;
        break;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
        modifier = Qt::ControlModifier;
        break;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
        modifier = Qt::AltModifier;
        break;
    case VK_LWIN:
    case VK_RWIN:
        modifier = Qt::MetaModifier;
        break;
    default:
        return false;
    }
    // queryKeyboardModifiers asks the system now rather than reading the last event, so this works
    // outside key handlers. Left and right codes map to the same flag, so VK_LSHIFT is true while
    // either Shift key is down.
    return QGuiApplication::queryKeyboardModifiers().testFlag(modifier);
}

void SetBackgroundColour(QWidget* widget, const QColor& colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    // Without auto-fill, a child widget does not paint its palette's Window colour.
    widget->setAutoFillBackground(true);
}
