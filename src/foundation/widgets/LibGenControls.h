#pragma once

#include <QChar>
#include <QString>

#include <array>
#include <cstdint>

class QComboBox;
class QLineEdit;
class QWidget;

// Small helpers for standard controls. Main thread only.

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
