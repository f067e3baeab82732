/*
 * TfMain's methods for the scan configuration page. The scan mode lives only in the "Tag" property
 * of the three mode pictures: SetScanMode writes 1 on the chosen picture and 0 on the others, and
 * GetScanMode reads them back through ScanModeOf. RefreshScanConfigPanels runs the widget-free
 * rules through a TFormConfigView. A shortcut goes from key to command through ConfigKeyCommand,
 * then to a list of operations through ConfigKeyOperations, and the operations are executed here
 * in order. The other methods set the start button's caption, the tab font for some languages and
 * the wildcard hint labels.
 */
#include "foundation/widgets/LabeledEdit.h"
#include "foundation/widgets/LibGenWidgets.h"
#include "settings/Lang.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesApply.h"
#include "ui/look/WindowShow.h"
#include "ui/main/Main.h"
#include "ui/main/config/MainConfigView.h"
#include "ui/main/config/MainMaintenance.h"
#include "ui/main/profiles/MainProfiles.h"
#include "ui/main/scans/MainScanStart.h"
#include "ui/main/config/MainImmediateSettings.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPixmap>
#include <QTabWidget>

#include <utility>

namespace {

QWidget* widgetOf(const TfMain& form, const char* name)
{
    return form.findChild<QWidget*>(QLatin1String(name));
}

void showPicture(TfMain& form, const QString& name, const QImage& picture)
{
    if (auto* image = form.findChild<QLabel*>(name))
        image->setPixmap(QPixmap::fromImage(picture));
}

} // namespace

int32_t TfMain::GetScanMode() const
{
    // The const_cast is there only to build the view; ScanModeOf takes that view as const.
    TfMain& self = const_cast<TfMain&>(*this);
    return ScanModeOf(TFormConfigView(self));
}

// A mode outside 0 to 2 leaves all three pictures untagged, and GetScanMode then reads mode 2.
void TfMain::SetScanMode(int32_t mode)
{
    const TThemeValues& theme = ThemeValues();
    const std::array<QString, 3>& pictures = ModePictureNames();
    for (int32_t i = 0; i < 3; ++i) {
        const bool chosen = i == mode;
        if (QObject* picture = findChild<QObject*>(pictures[size_t(i)]))
            picture->setProperty("Tag", chosen ? 1 : 0);
        showPicture(*this, pictures[size_t(i)], chosen ? theme.ModeCheckedPicture : theme.ModeUncheckedPicture);
    }
    // Mode 0 gets the grey background picture.
    showPicture(*this, QStringLiteral("imFond"), mode == 0 ? theme.FondGreyPicture : theme.FondPicture);
    // The mode captions' rollovers are always visible. The kind rollovers appear only outside mode
    // 0, and the sensibility rollover only in mode 1, the one mode in which ModeSteps enables the
    // slider.
    for (const char* name : {"lModeFileXRollover", "lModeMediaSimilarContentRollover",
                             "lModeMediaNotSimilarContentRollover"})
        if (QWidget* rollover = widgetOf(*this, name))
            rollover->setVisible(true);
    for (const char* name : {"lImagesRollover", "lVideosRollover", "lAudiosRollover"})
        if (QWidget* rollover = widgetOf(*this, name))
            rollover->setVisible(mode != 0);
    if (QWidget* rollover = widgetOf(*this, "lSensibilityRollover"))
        rollover->setVisible(mode == 1);
}

// The redraw lock on the left panel brackets both the rule pass and the tab captions.
void TfMain::RefreshScanConfigPanels()
{
    QWidget* left = widgetOf(*this, "pScanConfigLeft");
    RedrawLockOn(left);
    TFormConfigView view(*this);
    RefreshScanConfigRules(view);
    SetConfigTabCaptions();
    RedrawLockOff(left);
}

void TfMain::SetStartButtonTexts()
{
    auto* start = findChild<QAbstractButton*>(QStringLiteral("bStart"));
    QWidget* measure = widgetOf(*this, "pbImages");
    if (!start || !measure)
        return;
    // The kinds' picture box lends its font for measuring only.
    QFont font = measure->font();
    // The theme's start font is applied to a copy of the measuring widget's font.
    ThemeFont(font, ThemeValues().StartFont, tfAll, 1.0f);
    // The width of a space in that font decides the padding. For example, a 4-pixel space gives 30
    // / 4 = 7 leading spaces.
    const int32_t space = QFontMetrics(font).horizontalAdvance(QLatin1Char(' '));
    start->setText(StartCaption(space, GetLangText(11180)));
    // The hint names F4, the key that ConfigKeyRules maps to Start.
    start->setToolTip(StartHint(GetLangText(11181)));
}

// Only a Japanese or Russian primary language with one of the listed script fonts changes
// anything; any other combination returns early.
void TfMain::ApplyLanguageTabFont()
{
    const std::shared_ptr<TLang> lang = GetLang();
    if (!lang)
        return;
    TThemeFont& tabFont = ThemeValues().TabFont;
    const std::optional<TThemeFont> replaced = LanguageTabFont(lang->GetPrimaryLanguage(), tabFont);
    if (!replaced)
        return;
    // The replacement is written back into the theme values, so later uses of the theme's tab font
    // see it too. Only the three page controls below are re-fonted here.
    tabFont = *replaced;
    for (const char* name : {"pcMain", "pcConfig", "pcCriteria"})
        if (QWidget* pages = widgetOf(*this, name))
            ThemeFont(pages, tabFont, tfAll, 1.0f);
}

void TfMain::SetWildcardHints()
{
    // Without the escape edit, the hints show an empty escape character.
    const auto* escape = findChild<TLabeledEdit*>(QStringLiteral("leJockerEscape"));
    const TWildcardHints hints =
        WildcardHints(GetLangText(18650), GetLangText(18654), escape ? escape->text() : QString());
    if (auto* label = findChild<QLabel*>(QStringLiteral("lFiltPropertiesWildcards")))
        label->setText(hints.Properties);
    for (const char* name : {"lFiltImageWildcards", "lFiltVideoWildcards", "lFiltAudioWildcards"})
        if (auto* label = findChild<QLabel*>(QLatin1String(name)))
            label->setText(hints.Media);
}

void TfMain::FormKeyUp(QObject*)
{
    // The window's key filter (eventFilter) has run the shortcut before the
    // key climbed to the form: nothing is left to do here.
}

// Returns false when the scan configuration tab is not current or the key maps to no command, so
// the key can go on elsewhere. Returns true even when the operation list is empty, for example
// Ctrl+Delete while the clear-all button is disabled.
bool TfMain::runConfigKey(int32_t key, int32_t modifiers)
{
    const auto* pcMain = findChild<QTabWidget*>(QStringLiteral("pcMain"));
    if (!pcMain || pcMain->currentWidget() != widgetOf(*this, "tsScanConfig"))
        return false;
    const TConfigKeyCommand command = ConfigKeyCommand(key, modifiers);
    if (command.Action == TConfigKey::None)
        return false;
    // The sound switch and the clear-all button's enabled state are read at the moment of the key
    // press.
    const auto* noSound = findChild<QAbstractButton*>(QStringLiteral("cbNoSoundEffects"));
    const QWidget* clearAll = widgetOf(*this, "bClearCacheAll");
    const std::vector<TConfigOperation> operations =
        ConfigKeyOperations(command, noSound && noSound->isChecked(), clearAll && clearAll->isEnabled());
    // The operations run in list order, so the beep comes before the save or the clearing.
    for (const TConfigOperation operation : operations) {
        switch (operation) {
        case TConfigOperation::Beep:
            QApplication::beep();
            break;
        case TConfigOperation::ApplyProfileAt:
            // Digits 0 to 9 pick a profile menu item; when there is no item at that digit, nothing
            // happens.
            if (const QAction* item = Profiles().GetProfileItem(command.Digit))
                Profiles().ApplyProfile(item->text());
            break;
        case TConfigOperation::ShowProfilesDialog:
            Profiles().ShowProfilesDialog();
            break;
        case TConfigOperation::SaveCheckedProfile:
            Profiles().SaveProfile(Profiles().GetCheckedProfileName());
            break;
        case TConfigOperation::ClearCacheDbLiteWhenReady:
            CacheCommands().ClearCacheDbLiteWhenReady();
            break;
        case TConfigOperation::ClearCacheForceSimilarity:
            Maintenance().ClearCacheForceSimilarity();
            break;
        case TConfigOperation::ExcludedFilesClearAll:
            Maintenance().ExcludedFilesClearAll();
            break;
        case TConfigOperation::StartWithOneThread:
            ScanStart().StartClickGuard(1);
            break;
        case TConfigOperation::Start:
            ScanStart().StartClickGuard(0);
            break;
        case TConfigOperation::ReloadFolderTree:
            miDirsReLoadTreeExClick(nullptr);
            break;
        case TConfigOperation::ToggleFullScreen:
            ToggleFullScreen();
            break;
        }
    }
    return true;
}

// Minimized is tested first, then full screen, then maximized, so a window with several state
// flags maps to the first of these.
void TfMain::ToggleFullScreen()
{
    const Qt::WindowStates state = windowState();
    TWindowLook look = TWindowLook::Normal;
    if (state & Qt::WindowMinimized)
        look = TWindowLook::Minimized;
    else if (state & Qt::WindowFullScreen)
        look = TWindowLook::FullScreen;
    else if (state & Qt::WindowMaximized)
        look = TWindowLook::Maximized;
    const TFullScreenStep step = NextFullScreenStep(look);
    ShowWindowAs(*this, step.Show);
    // The ribbon is shown only when the step lets it follow the setting and cbRibbonVisible is
    // checked; otherwise it is hidden.
    if (QWidget* ribbon = widgetOf(*this, "pRibbon")) {
        const auto* visible = findChild<QAbstractButton*>(QStringLiteral("cbRibbonVisible"));
        ribbon->setVisible(step.RibbonFromSetting && visible && visible->isChecked());
    }
}
