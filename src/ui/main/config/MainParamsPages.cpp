/*
 * Handlers for the parameters pages, each a free function taking the main form and the sender,
 * registered by name in the handler table through AddParamsPagesHandlers. Every handler looks its
 * widgets up by object name when it runs, and does nothing for a widget that is not found. Changes
 * go straight to the global Settings, the log object, the form's crash files or the widgets
 * themselves. The language, theme and defaults handlers then re-apply the form's texts so that the
 * whole window follows the new setting.
 */
#include "ui/main/config/MainSettingsHandlers.h"

#include "foundation/Crashfiles.h"
#include "foundation/Logs.h"
#include "foundation/widgets/LabeledEdit.h"
#include "settings/Lang.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "ui/look/MsgDlg.h"
#include "ui/look/Themes.h"
#include "ui/main/Main.h"
#include "ui/main/form/MainTexts.h"
#include "ui/main/look/MainThemeRefresh.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSignalBlocker>
#include <QTabWidget>

#include <algorithm>

// The settings pages' controls that act at once: the language, the theme,
// the hints and the ribbon, the expert page, the return to the defaults, the
// log and crash switches and the wildcards' escape character.

namespace {

// The program's own text of a language that would not load.
constexpr int32_t kLanguageNotLoadedText = 61900;
// Language files are "<Language>x32.lng"; the setting keeps "<Language>".
constexpr qsizetype kLanguageFileSuffix = 7;
// The log levels of the verbose and the normal log.
constexpr int32_t kVerboseLogLevel = 3;
constexpr int32_t kNormalLogLevel = 2;

// Reads a button's checked state by object name. A missing widget counts as unchecked, so the log
// and crash switches fall back to off.
bool checked(TfMain& form, const char* name)
{
    const auto* box = form.findChild<QAbstractButton*>(QLatin1String(name));
    return box && box->isChecked();
}

// The log object comes from an atomic pointer read with acquire ordering; while that pointer is
// null the level change is dropped.
void setLogLevel(bool verbose)
{
    if (TLogs* logs = gLogs.load(std::memory_order_acquire))
        logs->SetLogLevel(verbose ? kVerboseLogLevel : kNormalLogLevel);
}

// A form without a crash files object ignores the switch.
void setCrashMode(TfMain& form, bool on)
{
    if (TCrashFiles* crashFiles = form.CrashFiles())
        crashFiles->SetCrashMode(on);
}

// Reselecting the language that is already loaded does nothing, because the combo's index is
// compared with the loaded one first.
void cbLangChange(TfMain& form, QObject*)
{
    auto* languages = form.findChild<QComboBox*>(QStringLiteral("cbLang"));
    const std::shared_ptr<TLang> lang = GetLang();
    if (!languages || !lang)
        return;
    const int32_t loaded = lang->GetCurrentIndex();
    const int32_t chosen = languages->currentIndex();
    if (chosen == loaded)
        return;
    if (!lang->LoadDll(chosen)) {
        ShowMsgDlg(GetMessageText(kLanguageNotLoadedText), mkError);
        // The blocker keeps the restoring setCurrentIndex from emitting a change signal, so the
        // combo shows the loaded language again and the change is not handled a second time.
        const QSignalBlocker quiet(languages);
        languages->setCurrentIndex(loaded);
        return;
    }
    // std::min caps the cut at the name's length. For example, "Germanx32.lng" (13 characters)
    // loses its 7-character suffix and is stored as "German"; a name shorter than 7 characters
    // becomes empty.
    Settings.LangDll.set(lang->GetCurrentDllName().chopped(
        std::min(kLanguageFileSuffix, lang->GetCurrentDllName().size())));
    // The texts are re-applied only after the new language has loaded and its name has been
    // stored.
    SetMainTexts(form);
}

// An empty theme name is ignored, so the Theme setting never becomes empty through this combo.
void cbThemesChange(TfMain& form, QObject*)
{
    const auto* themes = form.findChild<QComboBox*>(QStringLiteral("cbThemes"));
    if (!themes || themes->currentText().isEmpty())
        return;
    Settings.Theme.set(themes->currentText());
    ApplyThemeAndTexts(form, true);
}

void cbShowHintClick(TfMain& form, QObject*)
{
    // The choice goes into the form's dynamic "ShowHint" property instead of being stored in
    // Settings here.
    form.setProperty("ShowHint", checked(form, "cbShowHint"));
}

void cbRibbonVisibleClick(TfMain& form, QObject*)
{
    if (auto* ribbon = form.findChild<QWidget*>(QStringLiteral("pRibbon")))
        ribbon->setVisible(checked(form, "cbRibbonVisible"));
}

// The menu item and the double-click on the ribbon image both route here. They only uncheck
// cbRibbonVisible, the box whose state cbRibbonVisibleClick and ToggleFullScreen read.
void hideRibbon(TfMain& form, QObject*)
{
    if (auto* box = form.findChild<QAbstractButton*>(QStringLiteral("cbRibbonVisible")))
        box->setChecked(false);
}

void tsParamsShow(TfMain& form, QObject*)
{
    const auto* panel = form.findChild<QWidget*>(QStringLiteral("pParams"));
    auto* scrollBox = form.findChild<QWidget*>(QStringLiteral("sbParams"));
    // The scroll box is kept 8 pixels shorter than the panel, so a 408-pixel panel gives a
    // 400-pixel box. A panel 8 pixels high or less leaves the box untouched, so its height never
    // drops to zero or below.
    if (panel && scrollBox && panel->height() > 8)
        scrollBox->resize(scrollBox->width(), panel->height() - 8);
}

void cbShowParamsExpertClick(TfMain& form, QObject*)
{
    auto* pages = form.findChild<QTabWidget*>(QStringLiteral("pcParams"));
    auto* expert = form.findChild<QWidget*>(QStringLiteral("tsParamsExpert"));
    // The expert sheet must be a page of pcParams; otherwise indexOf gives -1 and there is no tab
    // to show or hide.
    if (!pages || !expert || pages->indexOf(expert) < 0)
        return;
    const bool shown = checked(form, "cbShowParamsExpert");
    // Hiding only takes the tab out of sight. Showing it also makes it the current page.
    pages->setTabVisible(pages->indexOf(expert), shown);
    if (shown)
        pages->setCurrentWidget(expert);
}

void bParamsDefaultClick(TfMain& form, QObject*)
{
    // Any answer other than Yes leaves every setting untouched.
    if (ShowMsgDlg(GetMessageText(12216), mkConfirmation) != mrYes)
        return;
    // The order matters: the settings are reset first, then the controls take their defaults, then
    // the theme combo is set without signals, and the theme and texts are applied only once, at
    // the end.
    SetDefaultSettings(false);
    form.ApplyParamsDefaults();
    if (auto* themes = form.findChild<QComboBox*>(QStringLiteral("cbThemes"))) {
        // The theme is applied once, below, with the texts.
        const QSignalBlocker quiet(themes);
        SelectThemeItem(themes, Settings.Theme.get());
    }
    ApplyThemeAndTexts(form, true);
}

void cbLogLevel3Click(TfMain& form, QObject*)
{
    setLogLevel(checked(form, "cbLogLevel3"));
}

// Debug mode drives verbose logging and crash mode together. Unchecking it turns both off even
// when cbLogLevel3 or cbCrashMode is still checked, and the form's bDebugMode records the state.
void cbDebugModeClick(TfMain& form, QObject*)
{
    const bool on = checked(form, "cbDebugMode");
    setLogLevel(on);
    setCrashMode(form, on);
    form.bDebugMode = on;
}

void cbCrashModeClick(TfMain& form, QObject*)
{
    setCrashMode(form, checked(form, "cbCrashMode"));
}

// "/" separates the folders of a path: it cannot escape, and an emptied
// edit takes the default back.
void leJockerEscapeExit(TfMain& form, QObject*)
{
    // An empty edit or a "/" goes back to "\"; any other character is kept as typed.
    if (auto* escape = form.findChild<TLabeledEdit*>(QStringLiteral("leJockerEscape"))) {
        const QString text = escape->text();
        if (text.isEmpty() || text == QStringLiteral("/"))
            escape->setText(QStringLiteral("\\"));
    }
    // The hints are rebuilt after the check, so they show the escape character that the edit
    // finally holds.
    form.SetWildcardHints();
}

} // namespace

// The names are the ones the form's events are dispatched by. Two names, the menu item and the
// ribbon image's double-click, share hideRibbon.
void AddParamsPagesHandlers(TMainHandlerRows& handlers)
{
    AddHandlerRows(handlers, {
        {"cbLangChange", cbLangChange},
        {"cbThemesChange", cbThemesChange},
        {"cbShowHintClick", cbShowHintClick},
        {"cbRibbonVisibleClick", cbRibbonVisibleClick},
        {"miHideRibbonClick", hideRibbon},
        {"imgRibbonDblClick", hideRibbon},
        {"tsParamsShow", tsParamsShow},
        {"cbShowParamsExpertClick", cbShowParamsExpertClick},
        {"bParamsDefaultClick", bParamsDefaultClick},
        {"cbLogLevel3Click", cbLogLevel3Click},
        {"cbDebugModeClick", cbDebugModeClick},
        {"cbCrashModeClick", cbCrashModeClick},
        {"leJockerEscapeExit", leJockerEscapeExit},
    });
}
