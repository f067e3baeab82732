#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

// What the main window's texts are made of, kept apart from the widgets so
// that every composition is checked without a display.

// Where a text goes on its control.
enum class TTextSlot : uint8_t {
    Caption,       // label, button, check box, group box, tab, menu item
    Hint,          // tooltip
    EditLabel,     // the caption of a labelled edit
    EditLabelHint, // the tooltip of that caption
    CueBanner,     // the prompt of an empty edit
};

// One text of one control. The pattern is literal text in which "{id}"
// stands for the current language's text of that number.
struct TMainText {
    const char* Control;
    TTextSlot Slot;
    const char* Pattern;
};

// Every text of the main window that a pattern alone makes, in no order
// that matters: each overwrites its own slot.
const std::vector<TMainText>& MainTextTable();

// The unit lists and other fixed lists: the combo box, then its items' patterns.
struct TMainComboTexts {
    const char* Combo;
    std::array<const char*, 6> Items;
};
const std::vector<TMainComboTexts>& MainComboTextTable();

// The pattern with every "{id}" replaced by that text; a brace without its
// end is kept as written. A number that no table holds reads "Text <id>" and
// is logged as an Error.
QString ExpandTextPattern(const char* pattern);

// Text as a widget shows it: Windows line breaks become one line feed.
QString ShownText(const QString& text);

// A tab caption with `before` spaces in front and `after` behind; a count
// of 0 or less adds none.
QString PaddedCaption(const QString& text, int32_t before, int32_t after);

// The archive extensions ".7z|.tar|" as the expert page shows them: every
// bar a space, upper case.
QString ArchiveExtensionsLabel(const QString& list);

// The loaded language's own identity: "v13.003 Rev.0  2026/05/07  (English)".
QString LanguageVersionText();
