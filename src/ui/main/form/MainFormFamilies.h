#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// The criteria and filters of the configuration pages come in families of
// controls named after one name. The tables below give each family's design
// values; the names follow from the rule, written once here.

// A tolerance: a check box (criteria only), an edit held by an up-down and,
// where the tolerance has units, a unit list.
struct TToleranceRow {
    const char* Name = nullptr;
    // A text-similarity tolerance: two digits, 0 to 99.
    bool Text = false;
    QStringList Units;
    int32_t UnitIndex = 0;
    // The up-down's maximum; its minimum is 0.
    int32_t Maximum = 100;
    int32_t Tag = 1;
    int32_t Value = 0;
    // The unit list's name where it breaks the rule.
    const char* UnitListName = nullptr;
    // The caption's name where it breaks the rule.
    const char* LabelName = nullptr;
    // The label of the unit that stands after the tolerance, when it has one.
    const char* UnitLabel = nullptr;
    // Whether the up-down is enabled with the criterion's box; the duration
    // criteria's up-downs keep their own state.
    bool UpDownFollowsBox = true;
};

struct TToleranceNames {
    QString CheckBox;
    QString Label;
    QString Edit;
    QString UpDown;
    QString UnitList; // empty without units
    QString UnitLabel; // empty without a unit label
    QString ClickHandler;
};

// cbCrit<name>, lCrit<name>, eCrit<name>, udCrit<name>, cmbCrit<name>,
// cbCrit<name>Click.
TToleranceNames CriterionNames(const TToleranceRow& row);
// eFilt<kind><name>Delta, udFilt<kind><name>Delta, cmbFilt<kind><name>Delta.
TToleranceNames FilterToleranceNames(const QString& kind, const TToleranceRow& row);

enum class TCriteriaPage { Properties, Image, Video, Audio };
const std::vector<TToleranceRow>& CriteriaTable(TCriteriaPage page);
// The check boxes of a media page's criteria that have no tolerance, in the
// page's order; the properties page has none.
const QStringList& PlainCriteria(TCriteriaPage page);
// The plain criterion that has no click handler of its own: the symmetry box
// shares the rotation box's.
inline constexpr const char* kSharedClickCriterion = "cbCritImageSym";

// What a filter compares with.
enum class TFilterValue {
    Edit,        // eFilt<kind><name>
    DigitEdit,   // eFilt<kind><name>, digits only
    SizeEdits,   // eFilt<kind><name>Width and …Height, digits only
    List,        // cmbFilt<kind><name>
    DigitEditAndList,
    Day,         // dtpFilt<kind><name>, date only
    DateTime,    // dtpFilt<kind><name>, date and time
};

struct TFilterRow {
    const char* Name = nullptr;
    TFilterValue Value = TFilterValue::Edit;
    QStringList Items; // the list's; empty when filled at run time
    int32_t ItemIndex = 0;
    // The value edit's own handler, where it has one.
    const char* EditEvent = nullptr; // "Change" or "KeyPress"
    const char* EditHandler = nullptr;
    bool HasTolerance = false;
    TToleranceRow Tolerance{};
};

struct TFilterNames {
    QString CheckBox;
    QString Label;
    QString Edit;   // the value edit (Width for sizes)
    QString Edit2;  // Height for sizes
    QString List;
    QString Picker;
    QString ClickHandler;
};
TFilterNames FilterNames(const QString& kind, const TFilterRow& row);

// kind: "Image", "Video" or "Audio".
const std::vector<TFilterRow>& FilterTable(const QString& kind);

// "FileDateTime" -> "File date time": a readable design caption.
QString SpacedName(const char* name);
