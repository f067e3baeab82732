#include "ui/main/profiles/MainControlsSettings.h"

#include "foundation/widgets/LabeledEdit.h"
#include "foundation/Logs.h"
#include "platform/Locations.h"
#include "platform/Registry.h"
#include "platform/RegistryError.h"
#include "platform/RegistryStore.h"
#include "settings/ProgramKey.h"
#include "settings/SettingsMainControls.h"
#include "ui/main/Main.h"
#include "ui/main/folders/MainClouds.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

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

// Two more choices a user expects back as they were left: whether the
// expert page is shown, and a maximised window. They sit beside the other
// values of the key but are read on their own, so that a key written before
// they were kept reads whole and they take their defaults (off).
const QString kControlsKey = QStringLiteral("Controls");
const QString kShowParamsExpert = QStringLiteral("ShowParamsExpert");
const QString kWindowMaximized = QStringLiteral("WindowMaximized");

void showExpertPage(TfMain& form, bool shown)
{
    if (auto* box = form.findChild<QAbstractButton*>(QStringLiteral("cbShowParamsExpert")))
        box->setChecked(shown);
    auto* pages = form.findChild<QTabWidget*>(QStringLiteral("pcParams"));
    auto* expert = form.findChild<QWidget*>(QStringLiteral("tsParamsExpert"));
    if (pages && expert && pages->indexOf(expert) >= 0)
        pages->setTabVisible(pages->indexOf(expert), shown);
}

void restoreWindowChoices(TfMain& form)
{
    bool expert = false;
    bool maximized = false;
    try {
        Registry registry(Registry::Access::Read);
        if (registry.openKey(ProgramSubKey(kControlsKey), false)) {
            expert = registry.valueExists(kShowParamsExpert) && registry.readInt32(kShowParamsExpert) != 0;
            maximized = registry.valueExists(kWindowMaximized) && registry.readInt32(kWindowMaximized) != 0;
        }
    } catch (const RegistryError& error) {
        ZT_LOG_AT(QStringLiteral("Main"), QStringLiteral("RegistryLoadStep2"),
                  QStringLiteral("Window choices not read: %1").arg(QString::fromUtf8(error.what())), LOG_WARNING);
    }
    showExpertPage(form, expert);
    // A window the command line minimised or maximised keeps that state.
    if (maximized && form.windowState() == Qt::WindowNoState)
        form.setWindowState(Qt::WindowMaximized);
}

void storeWindowChoices(const TfMain& form)
{
    const QWidget* box = form.findChild<QWidget*>(QStringLiteral("cbShowParamsExpert"));
    const auto* expert = qobject_cast<const QAbstractButton*>(box);
    Registry registry(Registry::Access::All);
    if (!registry.openKey(ProgramSubKey(kControlsKey), true))
        return;
    registry.writeInt32(kShowParamsExpert, expert && expert->isChecked() ? 1 : 0);
    // The full-screen look is a maximised window without its frame.
    registry.writeInt32(kWindowMaximized, form.windowState().testFlag(Qt::WindowMaximized) ? 1 : 0);
}

} // namespace

void RegistryLoadStep2(TfMain& form)
{
    const auto* threads = form.findChild<QComboBox*>(QStringLiteral("cbMaxThreads"));
    applyState(form, LoadMainControls(platform::workingStorageDir(), threads ? threads->count() : 0));
    restoreWindowChoices(form);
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
        storeWindowChoices(form);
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
    if (!first)
        return;
    // A settings folder that takes no file has been told once by the store,
    // and the end of the run reports it: the same failure is not told again.
    try {
        std::rethrow_exception(first);
    } catch (const RegistryError&) {
        if (platform::RegistryStore::global().saveFailure().isEmpty())
            throw;
    }
}
