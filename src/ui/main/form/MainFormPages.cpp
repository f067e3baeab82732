#include "ui/main/Main.h"
#include "ui/main/form/MainFormBuild.h"

#include "foundation/widgets/LabeledEdit.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QLabel* link(TMainFormBuilder& b, QWidget* parent, const char* name, const char* caption, const char* handler)
{
    QLabel* control = b.label(parent, QLatin1String(name),
                              QStringLiteral("<a href=\"#\">") + QLatin1String(caption) + QStringLiteral("</a>"));
    control->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    b.on(control, TFormEvent::LinkClick, QLatin1String(handler));
    return control;
}

} // namespace

void TMainFormBuilder::buildAbout(QWidget* tsAbout)
{
    QWidget* content = leftTitlePage(*this, tsAbout, QStringLiteral("pAboutLeft"), QStringLiteral("lAboutLeft"),
                                     QStringLiteral("imAboutLeft"), QStringLiteral("About"));
    QWidget* surface = scrolledPanel(*this, content, QStringLiteral("pAbout"), QStringLiteral("sbAbout"));
    auto* inner = columnLayout(surface, 16);
    QFrame* product = panel(surface, QStringLiteral("pAboutZtv"));
    // The version goes under the picture: beside it, the two are wider than
    // the page at the window's designed size.
    auto* productColumn = new QVBoxLayout(product);
    productColumn->setContentsMargins(0, 0, 0, 0);
    productColumn->addWidget(picture(product, QStringLiteral("imAboutZtv")), 0, Qt::AlignLeft);
    productColumn->addWidget(label(product, QStringLiteral("lVersionAppli"), QStringLiteral("Zentrovo")), 0,
                             Qt::AlignLeft);
    inner->addWidget(product);
    inner->addWidget(link(*this, surface, "llWebSite", "Web site", "llWebSiteLinkClick"));
    QLabel* blabla = link(*this, surface, "llBlabla", "Credits", "llBlablaLinkClick");
    blabla->setWordWrap(true);
    inner->addWidget(blabla);
    QPushButton* dependencies = button(surface, QStringLiteral("bDependencies"), QStringLiteral("Libraries"));
    on(dependencies, TFormEvent::Click, QStringLiteral("bDependenciesClick"));
    inner->addWidget(dependencies, 0, Qt::AlignLeft);
    // The proxy is reached from here too: a user whose web requests fail
    // looks for it on the page that names the web site.
    QPushButton* proxy = button(surface, QStringLiteral("bProxyAc"), QStringLiteral("Proxy"));
    on(proxy, TFormEvent::Click, QStringLiteral("bProxyClick"));
    inner->addWidget(proxy, 0, Qt::AlignLeft);
    inner->addStretch(1);
}

void TMainFormBuilder::buildHelp(QWidget* tsHelp)
{
    QWidget* content = leftTitlePage(*this, tsHelp, QStringLiteral("pHelpLeft"), QStringLiteral("lHelpLeft"),
                                     QStringLiteral("imHelpLeft"), QStringLiteral("Help"));
    QWidget* surface = scrolledPanel(*this, content, QStringLiteral("pHelp"), QStringLiteral("sbHelp"));
    // No layout: the page places its links and video rows itself each time
    // it shows (tsHelpShow), from these places.
    const auto place = [](QLabel* control, int x, int y) {
        control->adjustSize();
        control->move(x, y);
    };
    place(label(surface, QStringLiteral("lHelpOnline"), QStringLiteral("Online help:")), 16, 16);
    picture(surface, QStringLiteral("imHelpOnline"))->setGeometry(26, 44, 27, 27);
    place(link(*this, surface, "llHelpUserGuide", "User's Guide", "llHelpUserGuideLinkClick"), 63, 50);
    picture(surface, QStringLiteral("imHelpBestPractices"))->setGeometry(26, 84, 27, 27);
    place(link(*this, surface, "llBestPractices", "Best practices", "llHelpUserGuideLinkClick"), 63, 90);
    place(label(surface, QStringLiteral("lHelpVideo"), QStringLiteral("Video tutorials:")), 16, 144);
}

void TMainFormBuilder::buildDebug(QWidget* tsDebug)
{
    auto* column = new QVBoxLayout(tsDebug);
    column->setContentsMargins(0, 0, 0, 0);
    QTabWidget* pcDebug = pageControl(tsDebug, QStringLiteral("pcDebug"));
    column->addWidget(pcDebug);

    QWidget* db = page(pcDebug, QStringLiteral("tsDebugDBLite"), QStringLiteral("Cache"));
    auto* dbColumn = columnLayout(db);
    auto* commands = new QHBoxLayout;
    dbColumn->addLayout(commands);
    commands->addWidget(list(db, QStringLiteral("cbDebugDBLite"),
                             {QStringLiteral("Refresh x1000"), QStringLiteral("Refresh All"),
                              QStringLiteral("Refresh All + infos"), QStringLiteral("Close"), QStringLiteral("Open"),
                              QStringLiteral("Compact"), QStringLiteral("Create"), QStringLiteral("Clear"),
                              QStringLiteral("Export")}));
    const struct {
        const char* name;
        const char* caption;
        const char* handler;
    } buttons[] = {{"bDebugDBLiteRun", "Run", "bDebugDBLiteRunClick"},
                   {"bClearAll", "Clear all", "bClearAllClick"},
                   {"bDBLiteStats", "Statistics", "bDBLiteStatsClick"}};
    for (const auto& [name, caption, handler] : buttons) {
        QPushButton* b = button(db, QLatin1String(name), QLatin1String(caption));
        on(b, TFormEvent::Click, QLatin1String(handler));
        commands->addWidget(b);
    }
    commands->addStretch(1);
    QTabWidget* tables = pageControl(db, QStringLiteral("pcDebugDBLite"));
    dbColumn->addWidget(tables, 1);
    QWidget* statsPage = new QWidget;
    tables->addTab(statsPage, QStringLiteral("Stats"));
    columnLayout(statsPage, 0)->addWidget(make<QPlainTextEdit>(statsPage, QStringLiteral("mDBLiteStats")));
    for (const char* name : {"sgDebugFiles", "sgDebugISH", "sgDebugVSH", "sgDebugASH", "sgDebugMETA"}) {
        QWidget* sheet = new QWidget;
        tables->addTab(sheet, QLatin1String(name + 7));
        columnLayout(sheet, 0)->addWidget(make<QTableWidget>(sheet, QLatin1String(name)));
    }

    QWidget* divers = page(pcDebug, QStringLiteral("tsDebugDivers"), QStringLiteral("Misc"));
    on(divers, TFormEvent::Show, QStringLiteral("tsDebugDiversShow"));
    auto* diversColumn = columnLayout(divers);
    diversColumn->addWidget(make<QPlainTextEdit>(divers, QStringLiteral("mDebugDivers")), 1);
    auto* calculator = new QHBoxLayout;
    diversColumn->addLayout(calculator);
    for (const char* name : {"leDebugNumberA", "leDebugNumberB"})
        calculator->addWidget(
            labeledEdit(divers, QLatin1String(name), QLatin1String(name + 13), QString(), false, 18));
    const std::pair<const char*, const char*> calculatorHandlers[] = {{"bDebugXOR", "bDebugXORClick"},
                                                                      {"bDebugAND", "bDebugANDClick"}};
    for (const auto& [name, handler] : calculatorHandlers) {
        QPushButton* b = button(divers, QLatin1String(name), QLatin1String(name + 6));
        on(b, TFormEvent::Click, QLatin1String(handler));
        calculator->addWidget(b, 0, Qt::AlignBottom);
    }
    calculator->addStretch(1);
    auto* diversButtons = new QHBoxLayout;
    diversColumn->addLayout(diversButtons);
    const std::pair<const char*, const char*> diversHandlers[] = {{"bDebugDiversMem", "bDebugDiversMemClick"},
                                                                  {"bDebugMemLeak", "bDebugMemLeakClick"},
                                                                  {"bHide_tsDebug", "bHide_tsDebugClick"}};
    for (const auto& [name, handler] : diversHandlers) {
        QPushButton* b = button(divers, QLatin1String(name), QLatin1String(name + 1));
        on(b, TFormEvent::Click, QLatin1String(handler));
        diversButtons->addWidget(b);
    }
    diversButtons->addStretch(1);
    for (const char* name : {"eMachineId", "eMachineGuid"}) {
        QLineEdit* id = make<QLineEdit>(divers, QLatin1String(name));
        id->setReadOnly(true);
        diversColumn->addWidget(id);
    }

    QWidget* styles = page(pcDebug, QStringLiteral("tsVclStyles"), QStringLiteral("Styles"));
    auto* stylesColumn = columnLayout(styles);
    QListWidget* list = make<QListWidget>(styles, QStringLiteral("lbVclStyles"));
    on(list, TFormEvent::Click, QStringLiteral("lbVclStylesClick"));
    stylesColumn->addWidget(list, 1);
    QPushButton* load = button(styles, QStringLiteral("bLoadVclStyles"), QStringLiteral("Load"));
    on(load, TFormEvent::Click, QStringLiteral("bLoadVclStylesClick"));
    stylesColumn->addWidget(load, 0, Qt::AlignLeft);
}

void TMainFormBuilder::buildMenus()
{
    QMenu* pmFiles = menu(QStringLiteral("pmFiles"));
    on(pmFiles, TFormEvent::Popup, QStringLiteral("pmFilesPopup"));
    for (const char* name : {"miFilesOpen", "miFilesExplorer", "miFilesProperties"})
        item(pmFiles, QLatin1String(name), SpacedName(name + 7), QLatin1String(name) + QStringLiteral("Click"));

    QMenu* pmDirs = menu(QStringLiteral("pmDirs"));
    on(pmDirs, TFormEvent::Popup, QStringLiteral("pmDirsPopup"));
    for (const char* name : {"miDirsCheckNodeWOSubFolders", "miDirsUncheckNode", "miDirsUncheckAll", "-1",
                             "miDirsOpenExplorer", "miDirsCopyToClipboard", "miDirsAddFiles2List",
                             "miDirsClearFiles2List", "miNetworkScan", "miDirsAddHostName", "miRemoveHostName", "-2",
                             "miDirsReLoadTreeEx"}) {
        if (name[0] == '-')
            separator(pmDirs, QStringLiteral("miDirsSeparator") + QLatin1String(name + 1));
        else
            item(pmDirs, QLatin1String(name), SpacedName(name + 2), QLatin1String(name) + QStringLiteral("Click"));
    }

    QMenu* pmRibbon = menu(QStringLiteral("pmRibbon"));
    item(pmRibbon, QStringLiteral("miHideRibbon"), QStringLiteral("Hide"), QStringLiteral("miHideRibbonClick"));
    QMenu* pmLogs = menu(QStringLiteral("pmLogs"));
    item(pmLogs, QStringLiteral("miOpenExplorerLogsDir"), QStringLiteral("Open the logs folder"));

    QMenu* pmSelectParams = menu(QStringLiteral("pmSelectParams"));
    on(pmSelectParams, TFormEvent::Popup, QStringLiteral("pmSelectParamsPopup"));
    QMenu* profiles = pmSelectParams->addMenu(QStringLiteral("Profiles"));
    profiles->setObjectName(QStringLiteral("miProfilesMenu"));
    profiles->menuAction()->setObjectName(QStringLiteral("miProfiles"));
    QMenu* load = profiles->addMenu(QStringLiteral("Load"));
    load->setObjectName(QStringLiteral("miProfilesLoadMenu"));
    load->menuAction()->setObjectName(QStringLiteral("miProfilesLoad"));
    item(profiles, QStringLiteral("miProfilesManage"), QStringLiteral("Manage"),
         QStringLiteral("miProfilesManageClick"));
    item(profiles, QStringLiteral("miProfileCurrentUpdate"), QStringLiteral("Update"),
         QStringLiteral("miProfileCurrentUpdateClick"));
    item(pmSelectParams, QStringLiteral("miCriteriaFiltersUnselectAll"), QStringLiteral("Unselect all"),
         QStringLiteral("miCriteriaFiltersUnselectAllClick"));
    item(pmSelectParams, QStringLiteral("miScanConfigDefault"), QStringLiteral("Defaults"),
         QStringLiteral("miScanConfigDefaultClick"));

    QMenu* pmClearExcludedFiles = menu(QStringLiteral("pmClearExcludedFiles"));
    for (const char* name :
         {"miExcludedFilesClearCrashOnly", "miExcludedFilesClearProcessingOnly", "miExcludedFilesClearBlackListOnly"})
        item(pmClearExcludedFiles, QLatin1String(name), SpacedName(name + 15), QLatin1String(name) + QStringLiteral("Click"));
    QMenu* pmPathWildcards = menu(QStringLiteral("pmPathWildcards"));
    item(pmPathWildcards, QStringLiteral("miPathWildcardsAddFolders"), QStringLiteral("Add folders"),
         QStringLiteral("miPathWildcardsAddFoldersClick"));
    QMenu* pmClearCaches = menu(QStringLiteral("pmClearCaches"));
    for (const char* name : {"miClearCacheDbLite", "miClearCacheForceSimilarity", "miClearCacheExcludedFiles"})
        item(pmClearCaches, QLatin1String(name), SpacedName(name + 12), QLatin1String(name) + QStringLiteral("Click"));
}
