#include "ui/main/form/MainHandlerTable.h"

#include "ui/main/Main.h"
#include "ui/main/config/MainConfigView.h"
#include "ui/main/config/MainSettingsHandlers.h"
#include "ui/main/folders/MainFolderPanel.h"

#include <QLabel>
#include <QLineEdit>

#include <vector>

namespace {

using TPanelCommand = void (TFolderPanel::*)();

void doesNothing(TfMain&, QObject*)
{
}

TMainHandler member(void (TfMain::*handler)(QObject*))
{
    return [handler](TfMain& form, QObject* sender) { (form.*handler)(sender); };
}

// A box and the controls that follow it: the row follows the box, then the
// pages follow the row.
TMainHandler followRow(const TRowRule& rule)
{
    return [&rule](TfMain& form, QObject*) {
        TFormConfigView view(form);
        ApplyRowRule(view, rule);
        form.RefreshScanConfigPanels();
    };
}

// A text filter's tolerance is offered while its text is plain.
void followTextFilter(TfMain& form, QObject* sender)
{
    auto* line = qobject_cast<QLineEdit*>(sender);
    const TTextFilterRule* rule = line ? FindTextFilterRule(line->objectName()) : nullptr;
    if (!rule)
        return;
    TFormConfigView view(form);
    ApplyTextFilterRule(view, *rule, line->text());
}

// The folder menu's commands act on the menu's node through the panel.
TMainHandler panelCommand(TPanelCommand command)
{
    return [command](TfMain& form, QObject*) {
        if (form.FolderPanel)
            (form.FolderPanel->*command)();
    };
}

// A rollover label shows its colour while the mouse is over its area; the
// controls inside the area raise the same enter handler.
TMainHandler rollover(const char* label, bool shown)
{
    return [label, shown](TfMain& form, QObject*) {
        if (auto* rolloverLabel = form.findChild<QLabel*>(QLatin1String(label)))
            rolloverLabel->setAutoFillBackground(shown);
    };
}

// The controls each filter switch governs: enabled exactly while it is on.
const std::vector<TRowRule>& filterSwitchRules()
{
    static const std::vector<TRowRule> rules = {
        {"tsFilenameWildcards", {"cobFilenameWildcards", "cbFilenameWildcardsInv", "lFilenameWildcardsInv"}},
        {"tsPathWildcards", {"mPathWildcards", "cbPathWildcardsInv", "lPathWildcardsInv"}},
        {"tsMinMaxFileDate",
         {"dtpDateTimeFrom", "dtpDateTimeTo", "lDateFrom", "lDateTo", "cbMinMaxFileDateInv", "lMinMaxFileDateInv"}},
        {"tsMinMaxFileSize",
         {"leFileSizeMin", "cbFileSizeMinUnit", "leFileSizeMax", "cbFileSizeMaxUnit", "cbMinMaxFileSizeInv",
          "lMinMaxFileSizeInv"}},
    };
    return rules;
}

std::map<QString, TMainHandler> makeHandlers()
{
    std::map<QString, TMainHandler> handlers = {
        // The handlers with a body of their own.
        {"bCloudCheckVolumeNameClick", member(&TfMain::bCloudCheckVolumeNameClick)},
        {"bCloudHelpClick", member(&TfMain::bCloudHelpClick)},
        {"bCritPropertiesHelpClick", member(&TfMain::bCritPropertiesHelpClick)},
        {"bDebugANDClick", member(&TfMain::bDebugANDClick)},
        {"bDebugXORClick", member(&TfMain::bDebugXORClick)},
        {"bDependenciesClick", member(&TfMain::bDependenciesClick)},
        {"bProxyClick", member(&TfMain::bProxyClick)},
        {"bStartClick", member(&TfMain::bStartClick)},
        {"cbAutoHideEmptyGroupsClick", member(&TfMain::cbAutoHideEmptyGroupsClick)},
        {"cbDateFormatChange", member(&TfMain::cbDateFormatChange)},
        {"cbShowHintMouseUp", member(&TfMain::cbShowHintMouseUp)},
        {"cbSpeedVsAccuracyImgAltKeyPress", member(&TfMain::cbSpeedVsAccuracyImgAltKeyPress)},
        {"cbSpeedVsAccuracyImgAltMouseUp", member(&TfMain::cbSpeedVsAccuracyImgAltMouseUp)},
        {"FormActivate", member(&TfMain::FormActivate)},
        {"FormClose", member(&TfMain::FormClose)},
        {"FormCloseQuery", member(&TfMain::FormCloseQuery)},
        {"FormKeyUp", member(&TfMain::FormKeyUp)},
        {"imFondMouseEnter", member(&TfMain::imFondMouseEnter)},
        {"imModeFileXClick", member(&TfMain::imModeFileXClick)},
        {"lAudiosClick", member(&TfMain::lAudiosClick)},
        {"leDeleteCacheTooOldDaysChange", member(&TfMain::leDeleteCacheTooOldDaysChange)},
        {"lImagesClick", member(&TfMain::lImagesClick)},
        {"llHelpUserGuideLinkClick", member(&TfMain::llHelpUserGuideLinkClick)},
        {"lSensibilityNormalClick", member(&TfMain::lSensibilityNormalClick)},
        {"lVideosClick", member(&TfMain::lVideosClick)},
        {"miDirsReLoadTreeExClick", member(&TfMain::miDirsReLoadTreeExClick)},
        {"miProfileCurrentUpdateClick", member(&TfMain::miProfileCurrentUpdateClick)},
        {"miProfilesManageClick", member(&TfMain::miProfilesManageClick)},
        {"miScanConfigDefaultClick", member(&TfMain::miScanConfigDefaultClick)},
        {"pbDirsPaint", member(&TfMain::pbDirsPaint)},
        {"pbTipOnStarting1MouseEnter", member(&TfMain::pbTipOnStarting1MouseEnter)},
        {"pcMainChange", member(&TfMain::pcMainChange)},
        {"pmDirsPopup", member(&TfMain::pmDirsPopup)},
        {"pmFilesPopup", member(&TfMain::pmFilesPopup)},
        {"sbDirsClick", member(&TfMain::sbDirsClick)},
        {"sgFilesDblClick", member(&TfMain::sgFilesDblClick)},
        {"sSensibilityCursorMouseMove", member(&TfMain::sSensibilityCursorMouseMove)},
        {"sSensibilityVertMouseDown", member(&TfMain::sSensibilityVertMouseDown)},
        {"tsCriteriaShow", member(&TfMain::tsCriteriaShow)},
        {"tsFiltersShow", member(&TfMain::tsFiltersShow)},
        {"tsHelpHide", member(&TfMain::tsHelpHide)},
        {"tsHelpShow", member(&TfMain::tsHelpShow)},
        {"tsScanResultShow", member(&TfMain::tsScanResultShow)},
        {"UpdateScanConfigClick", member(&TfMain::UpdateScanConfigClick)},

        // The folder menu's commands.
        {"miDirsAddFiles2ListClick", panelCommand(&TFolderPanel::AddFilesToList)},
        {"miDirsAddHostNameClick", panelCommand(&TFolderPanel::AddHostName)},
        {"miDirsCheckNodeWOSubFoldersClick", panelCommand(&TFolderPanel::CheckThisFolderOnly)},
        {"miDirsClearFiles2ListClick", panelCommand(&TFolderPanel::ClearFilesList)},
        {"miDirsCopyToClipboardClick", panelCommand(&TFolderPanel::CopyPath)},
        {"miDirsOpenExplorerClick", panelCommand(&TFolderPanel::OpenLocation)},
        {"miDirsUncheckAllClick", panelCommand(&TFolderPanel::UncheckAll)},
        {"miDirsUncheckNodeClick", panelCommand(&TFolderPanel::UncheckNode)},
        {"miNetworkScanClick", panelCommand(&TFolderPanel::NetworkScan)},
        {"miRemoveHostNameClick", panelCommand(&TFolderPanel::RemoveHostName)},

        // The filters' and the file-content page's "?" give the criteria's
        // box.
        {"bCritFileXHelpClick", member(&TfMain::bCritPropertiesHelpClick)},
        {"bFiltHelpClick", member(&TfMain::bCritPropertiesHelpClick)},

        // The page controls' tabs: the program's style draws them with the
        // look each control was given (ApplyThemeDrawing) while the control
        // names its handler.
        {"pcConfigDrawTab", doesNothing},
        {"pcCriteriaDrawTab", doesNothing},
        {"pcFiltersDrawTab", doesNothing},
        {"pcMainDrawTab", doesNothing},
        {"pcParamsDrawTab", doesNothing},
        {"pcParamsExpertDrawTab", doesNothing},

        // The rollover highlights of the mode panel and the sensibility.
        {"lAudiosRolloverMouseEnter", rollover("lAudiosRollover", true)},
        {"lAudiosRolloverMouseLeave", rollover("lAudiosRollover", false)},
        {"lImagesRolloverMouseEnter", rollover("lImagesRollover", true)},
        {"lImagesRolloverMouseLeave", rollover("lImagesRollover", false)},
        {"lModFileXRolloverMouseLeave", rollover("lModeFileXRollover", false)},
        {"lModeFileXRolloverMouseEnter", rollover("lModeFileXRollover", true)},
        {"lModeMediaNotSimilarContentRolloverMouseEnter", rollover("lModeMediaNotSimilarContentRollover", true)},
        {"lModeMediaNotSimilarContentRolloverMouseLeave", rollover("lModeMediaNotSimilarContentRollover", false)},
        {"lModeMediaSimilarContentRolloverMouseEnter", rollover("lModeMediaSimilarContentRollover", true)},
        {"lModeMediaSimilarContentRolloverMouseLeave", rollover("lModeMediaSimilarContentRollover", false)},
        {"lSensibilityRolloverMouseEnter", rollover("lSensibilityRollover", true)},
        {"lSensibilityRolloverMouseLeave", rollover("lSensibilityRollover", false)},
        {"lVideosRolloverMouseEnter", rollover("lVideosRollover", true)},
        {"lVideosRolloverMouseLeave", rollover("lVideosRollover", false)},

        // Nothing to do: the numeric edits' keys are filtered before they
        // reach the edit (InstallEditKeyFilters), the search settings'
        // archive box and the properties page's tolerance edits and up-downs
        // change nothing else on the pages, and the files grid's delegate
        // (TFilesGridDelegate) draws its cells.
        {"cbScanArchivesClick", doesNothing},
        {"eCritFileDateTimeChange", doesNothing},
        {"eCritFileDayChange", doesNothing},
        {"eCritFileExtChange", doesNothing},
        {"eCritFileNameChange", doesNothing},
        {"eCritFilePathChange", doesNothing},
        {"eCritFileSizeChange", doesNothing},
        {"eFiltImageProportionKeyPress", doesNothing},
        {"eFiltVideoFPSKeyPress", doesNothing},
        {"eFiltVideoMetadataGPSKeyPress", doesNothing},
        {"eFiltVideoProportionKeyPress", doesNothing},
        {"sgFilesDrawCell", doesNothing},
        {"udCritFileDateTimeMouseUp", doesNothing},
        {"udCritFileDayMouseUp", doesNothing},
        {"udCritFileExtMouseUp", doesNothing},
        {"udCritFileNameMouseUp", doesNothing},
        {"udCritFilePathMouseUp", doesNothing},
        {"udCritFileSizeMouseUp", doesNothing},

        // Bound from the start so that every event of the form has its
        // place; their work comes with the rest of the main window.
        {"FormResize", doesNothing},
        {"FormShow", doesNothing},
        {"pbDirsDblClick", doesNothing},
        {"pbDirsMouseLeave", doesNothing},
        {"pbDirsMouseMove", doesNothing},
        {"pbDirsMouseUp", doesNothing},
        {"tsAboutShow", doesNothing},
    };
    // The filters' on/off switches, and every criterion and filter box:
    // cbCrit<name>Click, cbFilt<kind><name>Click.
    for (const std::vector<TRowRule>* rules : {&filterSwitchRules(), &RowRules()})
        for (const TRowRule& rule : *rules)
            handlers.emplace(rule.Box + QStringLiteral("Click"), followRow(rule));
    // The text filters: eFilt<kind><name>Change.
    for (const TTextFilterRule& rule : TextFilterRules())
        handlers.emplace(rule.Edit + QStringLiteral("Change"), followTextFilter);
    AddSettingsHandlers(handlers);
    return handlers;
}

} // namespace

const std::map<QString, TMainHandler>& MainHandlers()
{
    static const std::map<QString, TMainHandler> handlers = makeHandlers();
    return handlers;
}
