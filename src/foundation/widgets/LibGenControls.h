#pragma once

#include <QChar>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>

class QColor;
class QComboBox;
class QLineEdit;

// Small helpers for standard controls. Main thread only.

// A control of a window built in code: made on `parent` with the name the
// settings and tests know it by, at its place.
template <class T>
T* MakeNamedControl(QWidget* parent, const char* name, const QRect& bounds)
{
    auto* made = new T(parent);
    made->setObjectName(QLatin1String(name));
    made->setGeometry(bounds);
    return made;
}

// The widget paints its own background in the colour.
void SetBackgroundColour(QWidget* widget, const QColor& colour);

// The prompt an empty edit shows, also while it has the focus.
void SetCueBanner(QLineEdit* edit, const QString& text);

// Replaces the texts of the first items, as many as the combo box has and at
// most six; the selected index stays as it was.
void SetComboItemTexts(QComboBox* combo, const std::array<QString, 6>& texts);

// The key filter of numeric edits: control characters and digits pass; "."
// and "," pass only while the edit's text holds neither; every other key
// becomes 0 (refused). `control` is a line edit or a spin box.
void FilterDecimalKey(const QWidget* control, QChar& key);

// Windows virtual-key codes that IsKeyDown answers for; a left or right key
// stands for the modifier itself.
namespace VirtualKeys {
constexpr int32_t VK_SHIFT = 0x10;
constexpr int32_t VK_CONTROL = 0x11;
constexpr int32_t VK_MENU = 0x12;
constexpr int32_t VK_LWIN = 0x5B;
constexpr int32_t VK_RWIN = 0x5C;
constexpr int32_t VK_LSHIFT = 0xA0;
constexpr int32_t VK_RSHIFT = 0xA1;
constexpr int32_t VK_LCONTROL = 0xA2;
constexpr int32_t VK_RCONTROL = 0xA3;
constexpr int32_t VK_LMENU = 0xA4;
constexpr int32_t VK_RMENU = 0xA5;
} // namespace VirtualKeys

// True while the modifier key is held, as the system reports it now; any
// other key gives false.
bool IsKeyDown(int32_t virtualKey);
