#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The message dialog's rules, free of widgets: kinds, button sets, where the
// buttons go, the remembered answers of the callers' combos.

enum TMsgKind : uint8_t { mkWarning = 0, mkError = 1, mkInformation = 2, mkConfirmation = 3 };

// Modal results.
enum TMsgResult : int32_t { mrNone = 0, mrOk = 1, mrCancel = 2, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

// The six buttons, by their modal result.
struct TMsgButtonSet {
    QList<int32_t> Buttons; // left to right
    int32_t Default = mrNone;
    int32_t Gap = 0;
};

// The kind's default set (-1 asks for it): 4 for a confirmation, 0 for the
// others, -1 for a kind outside 0..3 (no buttons).
int32_t DefaultButtonSet(int32_t kind);
// Sets 0..5; any other value has no buttons.
TMsgButtonSet ButtonSet(int32_t set);
// The lefts of buttons of the given widths, centred in the form's width with
// `gap` between them (integer halving toward zero).
QList<int32_t> PlaceButtons(int32_t formWidth, const QList<int32_t>& widths, int32_t gap);

// Captions from the text table, with English literals for missing texts.
QString MsgKindCaption(int32_t kind); // empty outside 0..3
QString MsgButtonCaption(int32_t result);

// A caller's combo (its Tag and selected index) that holds an always-answer
// answers without a dialog: none when its index is 0 (ask).
std::optional<int32_t> RememberedAnswer(int32_t tag, int32_t index);
// The dialog's own always-combo items for the caller's Tag.
QStringList QuestionAlwaysItems(int32_t tag);
// Which of Yes and No stay enabled once `index` is picked; none leaves both
// buttons as they are.
struct TYesNoEnabled {
    bool Yes = true;
    bool No = true;
    bool operator==(const TYesNoEnabled&) const = default;
};
std::optional<TYesNoEnabled> QuestionAlwaysButtons(int32_t tag, int32_t index);
// The caller's combo takes the dialog's always-choice only when the user gave
// an answer (Yes or No); a cancel or a closed dialog remembers nothing.
bool RemembersAnswer(int32_t result);

// The vertical layout: the label's top margin (a short message is centred on
// the icon) and the top panel's height (it grows by as much as the label's
// bottom passes the icon's, never shrinks).
int32_t MessageTopMargin(int32_t iconTop, int32_t iconHeight, int32_t labelHeight, int32_t designedMargin);
int32_t TopPanelHeight(int32_t designedHeight, int32_t labelTop, int32_t labelHeight, int32_t iconTop,
                       int32_t iconHeight);
