/*
 * Saves the values of option controls, found by walking registered containers, into one registry
 * key and sets them back from it. Values and LoadFromKey both run Walk over each container. Walk
 * goes depth first into non-empty frames, group boxes and scroll areas, skips any widget whose Tag
 * shares a bit with TagMask, and hands every other widget to SaveControl or LoadControl. Those two
 * choose the handling by kindOf, the exact class name, and key each value by objectName. SaveToKey
 * gathers every value before it opens the key for writing.
 */
#include "ui/main/profiles/SregistryControls.h"

#include "foundation/widgets/LabeledEdit.h"
#include "foundation/widgets/ToggleSwitch.h"
#include "platform/Registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSpinBox>

#include <functional>

namespace {

// Container means walked into rather than stored; None is neither stored nor walked.
enum class TStoredKind { None, Check, Edit, LabeledEdit, UpDown, Combo, Toggle, DateTime, Memo, Container };

// By exact class: a class derived from one of these is not matched.
TStoredKind kindOf(const QWidget* control)
{
    // className gives the most derived class, so a subclass of QCheckBox reports its own name and
    // falls through to None.
    const QLatin1String name(control->metaObject()->className());
    static const std::pair<const char*, TStoredKind> kKinds[] = {
        {"QCheckBox", TStoredKind::Check},         {"QLineEdit", TStoredKind::Edit},
        {"TLabeledEdit", TStoredKind::LabeledEdit}, {"QSpinBox", TStoredKind::UpDown},
        {"QComboBox", TStoredKind::Combo},         {"TToggleSwitch", TStoredKind::Toggle},
        {"QDateTimeEdit", TStoredKind::DateTime},  {"QPlainTextEdit", TStoredKind::Memo},
        {"QFrame", TStoredKind::Container},        {"QGroupBox", TStoredKind::Container},
        {"QScrollArea", TStoredKind::Container},
    };
    // A linear search over the table; each name appears once, so the first match is the only one.
    for (const auto& [className, kind] : kKinds)
        if (name == QLatin1String(className))
            return kind;
    return TStoredKind::None;
}

// The controls a container holds, in creation order; a scroll area holds
// those of the surface it scrolls.
QList<QWidget*> childControls(const QWidget* container)
{
    // A scroll area's own children are its viewport and scroll bars, so the widget it scrolls is
    // taken instead; a scroll area with no widget yields an empty list.
    if (const auto* scroll = qobject_cast<const QScrollArea*>(container))
        container = scroll->widget();
    QList<QWidget*> controls;
    if (!container)
        return controls;
    // children() keeps insertion order, which fixes the order of saving and loading; non-widget
    // children such as layouts are dropped here.
    for (QObject* child : container->children())
        if (child->isWidgetType())
            controls.append(static_cast<QWidget*>(child));
    return controls;
}

QString memoText(const QPlainTextEdit* memo)
{
    // Stored lines are separated by CR LF, so "a\nb" is saved as "a\r\nb"; LoadControl turns them
    // back.
    return memo->toPlainText().split(u'\n').join(QStringLiteral("\r\n"));
}

} // namespace

bool TControlsRegistry::Skipped(const QWidget* control) const
{
    // A missing Tag converts to 0 and is never skipped; with a mask of 4, Tag 6 is skipped and Tag
    // 3 is not.
    return (control->property("Tag").toInt() & TagMask) != 0;
}

QList<TControlValue> TControlsRegistry::Values() const
{
    QList<TControlValue> values;
    for (QWidget* container : Containers)
        SaveContainer(values, container);
    return values;
}

void TControlsRegistry::SaveToKey(const QString& keyPath) const
{
    const QList<TControlValue> values = Values();
    Registry registry(Registry::Access::Write);
    // true creates the key when it is missing, unlike the load path.
    if (!registry.openKey(keyPath, true))
        throw RegistryError(QStringLiteral("Cannot open ") + keyPath);
    for (const TControlValue& value : values) {
        // The variant holds either int32_t or QString; checks, toggles, spin boxes and
        // non-editable combos store numbers, all other kinds store text.
        if (const auto* number = std::get_if<int32_t>(&value.Value))
            registry.writeInt32(value.Name, *number);
        else
            registry.writeString(value.Name, std::get<QString>(value.Value));
    }
    registry.closeKey();
}

void TControlsRegistry::LoadFromKey(const QString& keyPath) const
{
    Registry registry(Registry::Access::Read);
    // false opens without creating, so a missing key throws before any control changes.
    if (!registry.openKey(keyPath, false))
        throw RegistryError(QStringLiteral("No key ") + keyPath);
    LoadFromKey(registry);
}

void TControlsRegistry::LoadFromKey(const Registry& key) const
{
    for (QWidget* container : Containers)
        LoadContainer(key, container);
}

void TControlsRegistry::Walk(QWidget* container, const std::function<void(QWidget*)>& visit) const
{
    for (QWidget* child : childControls(container)) {
        // The skip test comes before the container test, so a tagged container hides its whole
        // subtree.
        if (Skipped(child))
            continue;
        // Depth first, before the next sibling; an empty one is no control.
        if (kindOf(child) == TStoredKind::Container) {
            if (!childControls(child).isEmpty())
                Walk(child, visit);
            continue;
        }
        visit(child);
    }
}

void TControlsRegistry::SaveContainer(QList<TControlValue>& values, QWidget* container) const
{
    Walk(container, [&values](QWidget* control) { SaveControl(values, control); });
}

void TControlsRegistry::LoadContainer(const Registry& key, QWidget* container) const
{
    Walk(container, [&key](QWidget* control) { LoadControl(key, control); });
}

void TControlsRegistry::SaveControl(QList<TControlValue>& values, const QWidget* control)
{
    const QString name = control->objectName();
    switch (kindOf(control)) {
    case TStoredKind::Check:
        // A check is stored as 1 or 0.
        values.append({name, static_cast<const QCheckBox*>(control)->isChecked() ? 1 : 0});
        break;
    case TStoredKind::Edit:
        values.append({name, static_cast<const QLineEdit*>(control)->text()});
        break;
    case TStoredKind::LabeledEdit:
        values.append({name, static_cast<const TLabeledEdit*>(control)->text()});
        break;
    case TStoredKind::UpDown:
        values.append({name, static_cast<const QSpinBox*>(control)->value()});
        break;
    case TStoredKind::Combo: {
        const auto* combo = static_cast<const QComboBox*>(control);
        // An editable combo keeps its typed text, which need not be an item; a fixed one keeps its
        // index, which is -1 when nothing is selected.
        if (combo->isEditable())
            values.append({name, combo->currentText()});
        else
            values.append({name, int32_t(combo->currentIndex())});
        break;
    }
    case TStoredKind::Toggle:
        values.append({name, static_cast<const TToggleSwitch*>(control)->IsOn() ? 1 : 0});
        break;
    case TStoredKind::DateTime:
        values.append({name, static_cast<const QDateTimeEdit*>(control)->dateTime().toString(
                                 QLatin1String(kStoredDateTimeFormat))});
        break;
    case TStoredKind::Memo:
        values.append({name, memoText(static_cast<const QPlainTextEdit*>(control))});
        break;
    case TStoredKind::None:
    case TStoredKind::Container:
        break;
    }
}

void TControlsRegistry::LoadControl(const Registry& key, QWidget* control)
{
    const QString name = control->objectName();
    switch (kindOf(control)) {
    case TStoredKind::Check:
        // Any nonzero number reads as checked, not only 1.
        static_cast<QCheckBox*>(control)->setChecked(key.readInt32(name) != 0);
        break;
    case TStoredKind::Edit:
        static_cast<QLineEdit*>(control)->setText(key.readString(name));
        break;
    case TStoredKind::LabeledEdit:
        static_cast<TLabeledEdit*>(control)->setText(key.readString(name));
        break;
    case TStoredKind::UpDown:
        static_cast<QSpinBox*>(control)->setValue(key.readInt32(name));
        break;
    case TStoredKind::Combo: {
        auto* combo = static_cast<QComboBox*>(control);
        // Sets the edit text without adding an item, so the text need not match an item.
        if (combo->isEditable())
            combo->setEditText(key.readString(name));
        else
            combo->setCurrentIndex(key.readInt32(name));
        break;
    }
    case TStoredKind::Toggle:
        static_cast<TToggleSwitch*>(control)->SetOn(key.readInt32(name) != 0);
        break;
    case TStoredKind::DateTime: {
        const QString text = key.readString(name);
        const QDateTime value = QDateTime::fromString(text, QLatin1String(kStoredDateTimeFormat));
        // An empty or malformed string gives an invalid QDateTime, so the load stops here.
        if (!value.isValid())
            throw RegistryError(QStringLiteral("Not a date: ") + name + QStringLiteral(" = ") + text);
        static_cast<QDateTimeEdit*>(control)->setDateTime(value);
        break;
    }
    case TStoredKind::Memo: {
        QString text = key.readString(name);
        // Reverses memoText, so "a\r\nb" becomes "a\nb" again.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        static_cast<QPlainTextEdit*>(control)->setPlainText(text);
        break;
    }
    case TStoredKind::None:
    case TStoredKind::Container:
        break;
    }
}
