#include "ui/main/profiles/MainControlsSettings.h"

#include "foundation/widgets/LabeledEdit.h"
#include "platform/Locations.h"
#include "settings/SettingsMainControls.h"
#include "ui/main/Main.h"
#include "ui/main/folders/MainClouds.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>

#include <exception>

namespace {

QString shownText(const QWidget* control)
{
    if (const auto* labeled = qobject_cast<const TLabeledEdit*>(control))
        return labeled->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        return edit->text();
    return QString();
}

void showText(QWidget* control, const QString& text)
{
    if (auto* labeled = qobject_cast<TLabeledEdit*>(control))
        labeled->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(text);
}

TMainControlsState controlsState(const TfMain& form)
{
    TMainControlsState state;
    for (const TMainControlValue& value : MainControlValues()) {
        const QString name = QString::fromLatin1(value.Control);
        const QWidget* control = form.findChild<QWidget*>(name);
        if (!control)
            continue; // the writer stores the default of a control the form lacks
        if (const auto* box = qobject_cast<const QAbstractButton*>(control))
            state.Numbers[name] = box->isChecked() ? 1 : 0;
        else if (const auto* list = qobject_cast<const QComboBox*>(control))
            state.Numbers[name] = list->currentIndex();
        else
            state.Texts[name] = shownText(control);
    }
    return state;
}

void applyState(TfMain& form, const TMainControlsState& state)
{
    for (auto it = state.Numbers.cbegin(); it != state.Numbers.cend(); ++it) {
        QWidget* control = form.findChild<QWidget*>(it.key());
        if (auto* box = qobject_cast<QAbstractButton*>(control))
            box->setChecked(it.value() != 0);
        else if (auto* list = qobject_cast<QComboBox*>(control))
            list->setCurrentIndex(it.value());
    }
    for (auto it = state.Texts.cbegin(); it != state.Texts.cend(); ++it)
        showText(form.findChild<QWidget*>(it.key()), it.value());
}

} // namespace

void RegistryLoadStep2(TfMain& form)
{
    const auto* threads = form.findChild<QComboBox*>(QStringLiteral("cbMaxThreads"));
    applyState(form, LoadMainControls(platform::workingStorageDir(), threads ? threads->count() : 0));
}

void SetControlsDefaults(TfMain& form)
{
    applyState(form, MainControlsDefaults(platform::workingStorageDir()));
}

void SaveControlsSettings(TfMain& form)
{
    // The clouds are written even when the controls' file fails, and the
    // reverse; the first failure is reported.
    std::exception_ptr first;
    try {
        SaveMainControls(controlsState(form), platform::workingStorageDir());
    } catch (...) {
        first = std::current_exception();
    }
    try {
        if (form.DiskCloud)
            form.DiskCloud->SaveCloudRows();
    } catch (...) {
        if (!first)
            first = std::current_exception();
    }
    if (first)
        std::rethrow_exception(first);
}
