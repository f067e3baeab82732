#include "ui/main/config/MainSettingsHandlers.h"

#include "foundation/MemLeak.h"
#include "settings/Lang.h"
#include "ui/look/BbcodeMarkup.h"
#include "ui/look/Tip.h"
#include "ui/look/TipLinks.h"
#include "ui/main/Main.h"
#include "ui/main/config/MainDesktop.h"
#include "ui/main/form/Main2ControlLists.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QUrl>

#include <algorithm>

// The small commands of the configuration tabs and the other pages that act
// at once: the criteria and filters menu, the path wildcards' folders, two
// help boxes, the web links, the page changes and the debug tab.

namespace {

// The pages whose boxes "Unselect all" unchecks, by the page control's page.
const QStringList& unselectablePages()
{
    static const QStringList pages = {
        QStringLiteral("tsCritProperties"), QStringLiteral("tsCritFileX"),    QStringLiteral("tsCritImage"),
        QStringLiteral("tsCritVideo"),      QStringLiteral("tsCritAudio"),    QStringLiteral("tsFiltProperties"),
        QStringLiteral("tsFiltImage"),      QStringLiteral("tsFiltVideo"),    QStringLiteral("tsFiltAudio"),
    };
    return pages;
}

QWidget* currentPage(const TfMain& form, const char* pageControl)
{
    const auto* pages = form.findChild<QTabWidget*>(QLatin1String(pageControl));
    return pages ? pages->currentWidget() : nullptr;
}

QString currentPageName(const TfMain& form, const char* pageControl)
{
    const QWidget* page = currentPage(form, pageControl);
    return page ? page->objectName() : QString();
}

bool onCriteriaOrFilters(const TfMain& form)
{
    const QString config = currentPageName(form, "pcConfig");
    return config == QStringLiteral("tsCriteria") || config == QStringLiteral("tsFilters");
}

void pmSelectParamsPopup(TfMain& form, QObject*)
{
    if (auto* item = form.findChild<QAction*>(QStringLiteral("miCriteriaFiltersUnselectAll")))
        item->setVisible(onCriteriaOrFilters(form));
}

void miCriteriaFiltersUnselectAllClick(TfMain& form, QObject*)
{
    const QString config = currentPageName(form, "pcConfig");
    const char* pageControl = config == QStringLiteral("tsCriteria")  ? "pcCriteria"
                              : config == QStringLiteral("tsFilters") ? "pcFilters"
                                                                      : nullptr;
    QWidget* page = pageControl ? currentPage(form, pageControl) : nullptr;
    if (page && form.CtrlLists && unselectablePages().contains(page->objectName()))
        form.CtrlLists->SetAllOnPage(page, false);
}

void miPathWildcardsAddFoldersClick(TfMain& form, QObject*)
{
    auto* paths = form.findChild<QPlainTextEdit*>(QStringLiteral("mPathWildcards"));
    if (!paths)
        return;
    for (const QString& folder : MainDesktop().ChooseFolders(&form, QString(), true)) {
        const QStringList lines = paths->toPlainText().split(QLatin1Char('\n'));
        const bool listed = std::any_of(lines.begin(), lines.end(), [&folder](const QString& line) {
            return line.compare(folder, Qt::CaseInsensitive) == 0;
        });
        if (!listed)
            paths->appendPlainText(folder);
    }
}

// The page controls change pages while the form is still being built; the
// control lists exist once it is whole.
void refreshPanels(TfMain& form, QObject*)
{
    if (form.CtrlLists)
        form.RefreshScanConfigPanels();
}

void bAllFilesCRCClick(TfMain&, QObject*)
{
    ShowHelpBox(QStringLiteral("☑ ") + GetMessageText(10185) + QStringLiteral("\r\n\r\n☐ ") + GetMessageText(10186), 7);
}

void bCriteriaDisplayGroupsWith1ItemClick(TfMain&, QObject*)
{
    ShowHelpBox(GetMessageText(10989, {BBCodeBold(GetMessageText(10988)), BBCodeBold(GetMessageText(10001))}) +
                    QStringLiteral("\r\n\r\n") + GetMessageText(10990, {BBCodeBold(GetMessageText(10522))}),
                9);
}

// The link the label reported; only web and mail addresses open.
void openActivatedLink(TfMain&, QObject* sender)
{
    if (sender)
        OpenTipLink(QUrl(sender->property("ActivatedLink").toString()));
}

void bHide_tsDebugClick(TfMain& form, QObject*)
{
    auto* pages = form.findChild<QTabWidget*>(QStringLiteral("pcMain"));
    auto* debug = form.findChild<QWidget*>(QStringLiteral("tsDebug"));
    if (pages && debug && pages->indexOf(debug) >= 0)
        pages->setTabVisible(pages->indexOf(debug), false);
}

void bDebugMemLeakClick(TfMain& form, QObject*)
{
    auto* memo = form.findChild<QPlainTextEdit*>(QStringLiteral("mDebugDivers"));
    if (!memo)
        return;
    memo->clear();
    // The tracker keeps no records in this program: any instance reports
    // as the process's own does.
    memo->appendPlainText(TMemLeak().Dump(false));
}

void doesNothing(TfMain&, QObject*)
{
}

} // namespace

void AddConfigCommandsHandlers(TMainHandlerRows& handlers)
{
    AddHandlerRows(handlers, {
        {"pmSelectParamsPopup", pmSelectParamsPopup},
        {"miCriteriaFiltersUnselectAllClick", miCriteriaFiltersUnselectAllClick},
        {"miPathWildcardsAddFoldersClick", miPathWildcardsAddFoldersClick},
        {"pcCriteriaChange", refreshPanels},
        {"pcConfigChange", refreshPanels},
        {"bAllFilesCRCClick", bAllFilesCRCClick},
        {"bCriteriaDisplayGroupsWith1ItemClick", bCriteriaDisplayGroupsWith1ItemClick},
        {"llBlablaLinkClick", openActivatedLink},
        {"llWebSiteLinkClick", openActivatedLink},
        {"bHide_tsDebugClick", bHide_tsDebugClick},
        {"bDebugMemLeakClick", bDebugMemLeakClick},
        // The developer's cache page and styles list, the debug page's other
        // commands and the hidden cache button do nothing by design.
        {"bDebugDBLiteRunClick", doesNothing},
        {"bClearAllClick", doesNothing},
        {"bDebugDiversMemClick", doesNothing},
        {"tsDebugDiversShow", doesNothing},
        {"bDBLiteStatsClick", doesNothing},
        {"bLoadVclStylesClick", doesNothing},
        {"lbVclStylesClick", doesNothing},
        {"bClearCacheClick", doesNothing},
    });
}
