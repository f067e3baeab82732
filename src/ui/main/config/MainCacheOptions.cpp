/*
 * Guards the cache-affecting analysis options: the image margin edit and two combos. On focus each
 * control stores its current value in its "Tag" property; on a change the value is compared with
 * that stored one, and a differing value asks CacheCommands to confirm and clear the cache,
 * keeping the new value only when it was cleared and putting the stored one back otherwise.
 * AddCacheOptionsHandlers links these functions to the form's event names.
 */
#include "ui/main/config/MainCacheOptions.h"
#include "ui/main/config/MainSettingsHandlers.h"

#include "foundation/widgets/LabeledEdit.h"
#include "ui/main/Main.h"
#include "ui/main/config/MainImmediateSettings.h"

#include <QComboBox>

#include <algorithm>

namespace {

// Margin texts above this read as this value, so "40" becomes 25.
constexpr int32_t kMaxImageMargin = 25;

// Reads what remember stored; a control that never got one reads 0.
int32_t remembered(const QObject* control)
{
    return control->property("Tag").toInt();
}

void remember(QObject* control, int32_t value)
{
    control->setProperty("Tag", value);
}

TLabeledEdit* marginEdit(TfMain& form)
{
    return form.findChild<TLabeledEdit*>(QStringLiteral("leImageMargin100Value"));
}

void leImageMargin100ValueEnter(TfMain& form, QObject*)
{
    if (TLabeledEdit* edit = marginEdit(form))
        remember(edit, ImageMarginFromText(edit->text()));
}

// Each key release normalises the text first, so "30" shows as "25", "007" as "7" and "abc" as
// "0". A value equal to the stored one then asks nothing.
void leImageMargin100ValueKeyUp(TfMain& form, QObject*)
{
    TLabeledEdit* edit = marginEdit(form);
    if (!edit)
        return;
    const int32_t value = ImageMarginFromText(edit->text());
    if (edit->text() != QString::number(value))
        edit->setText(QString::number(value));
    if (value == remembered(edit))
        return;
    // A declined clear puts the focus-time value back, so the edit never shows a margin the cache
    // was not cleared for.
    if (form.CacheCommands().ConfirmAndClearCacheDbLite())
        remember(edit, value);
    else
        edit->setText(QString::number(remembered(edit)));
}

void rememberIndex(TfMain& form, const char* name)
{
    if (auto* combo = form.findChild<QComboBox*>(QLatin1String(name)))
        remember(combo, combo->currentIndex());
}

// The combos' counterpart of the key-up check: the index is compared with the one stored on focus.
void indexChosen(TfMain& form, const char* name)
{
    auto* combo = form.findChild<QComboBox*>(QLatin1String(name));
    if (!combo || combo->currentIndex() == remembered(combo))
        return;
    if (form.CacheCommands().ConfirmAndClearCacheDbLite())
        remember(combo, combo->currentIndex());
    else
        combo->setCurrentIndex(remembered(combo));
}

} // namespace

// Examples: "12" gives 12, "-3" gives 0, "" gives 0, "99" gives 25.
int32_t ImageMarginFromText(const QString& text)
{
    bool number = false;
    const int32_t value = text.toInt(&number);
    if (!number || value < 0)
        return 0;
    return std::min(value, kMaxImageMargin);
}

void AddCacheOptionsHandlers(TMainHandlerRows& handlers)
{
    AddHandlerRows(handlers, {
        {"leImageMargin100ValueEnter", leImageMargin100ValueEnter},
        {"leImageMargin100ValueKeyUp", leImageMargin100ValueKeyUp},
        {"cbImageMargin100ModeEnter", [](TfMain& form, QObject*) { rememberIndex(form, "cbImageMargin100Mode"); }},
        {"cbImageMargin100ModeClick", [](TfMain& form, QObject*) { indexChosen(form, "cbImageMargin100Mode"); }},
        {"cmbVideoAnalysisModeEnter", [](TfMain& form, QObject*) { rememberIndex(form, "cmbVideoAnalysisMode"); }},
        {"cmbVideoAnalysisModeClick", [](TfMain& form, QObject*) { indexChosen(form, "cmbVideoAnalysisMode"); }},
    });
}
