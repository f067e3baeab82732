/*
 * Builds the main window: its title, size and form events, the menus, a hidden ribbon, and the
 * page control whose six pages are then filled by their own builders. Before their builders run,
 * five pages get a QVBoxLayout topped by a 6-pixel strip, because those builders add their rows to
 * that layout; the Debug page gets none here. leftTitlePage and scrolledPanel are shared pieces
 * for pages made of a title column beside a scrolling content area.
 */
#include "ui/main/Main.h"
#include "ui/main/form/MainFormBuild.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The strip across the top of a page.
QFrame* topStrip(TMainFormBuilder& b, QWidget* page, const QString& name)
{
    QFrame* strip = b.panel(page, name);
    // Six pixels high; its width follows the page's layout.
    strip->setFixedHeight(6);
    return strip;
}

} // namespace

void TMainFormBuilder::buildWindow()
{
    TfMain& f = m_form;
    f.setObjectName(QStringLiteral("fMain"));
    f.setWindowTitle(QStringLiteral("Zentrovo"));
    f.resize(798, 568);
    on(&f, TFormEvent::Activate, QStringLiteral("FormActivate"));
    on(&f, TFormEvent::Close, QStringLiteral("FormClose"));
    on(&f, TFormEvent::CloseQuery, QStringLiteral("FormCloseQuery"));
    on(&f, TFormEvent::KeyUp, QStringLiteral("FormKeyUp"));
    on(&f, TFormEvent::Resize, QStringLiteral("FormResize"));
    on(&f, TFormEvent::Show, QStringLiteral("FormShow"));
    // Menus come first: the ribbon and the page builders look their menus up on the form by object
    // name.
    buildMenus();

    auto* layout = new QVBoxLayout(&f);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QFrame* ribbon = panel(&f, QStringLiteral("pRibbon"));
    // Hidden from the start, and the two warning labels inside it are hidden too.
    ribbon->hide();
    auto* ribbonLayout = new QHBoxLayout(ribbon);
    QLabel* imgRibbon = picture(ribbon, QStringLiteral("imgRibbon"));
    on(imgRibbon, TFormEvent::DblClick, QStringLiteral("imgRibbonDblClick"));
    popup(imgRibbon, f.findChild<QMenu*>(QStringLiteral("pmRibbon")));
    ribbonLayout->addWidget(imgRibbon);
    // Shown only when the copy is not fit for release, with the text that
    // says why; until then they have no words to show.
    for (const QString& name : {QStringLiteral("lReady4Release"), QStringLiteral("lReady4ReleaseWarning")}) {
        QLabel* ready4Release = label(ribbon, name, QString());
        ready4Release->hide();
        ribbonLayout->addWidget(ready4Release);
    }
    layout->addWidget(ribbon);

    QTabWidget* pcMain = pageControl(&f, QStringLiteral("pcMain"));
    on(pcMain, TFormEvent::DrawTab, QStringLiteral("pcMainDrawTab"));
    on(pcMain, TFormEvent::Change, QStringLiteral("pcMainChange"));
    layout->addWidget(pcMain);

    QWidget* tsScanConfig = page(pcMain, QStringLiteral("tsScanConfig"), QStringLiteral("Scan"));
    QWidget* tsScanResult = page(pcMain, QStringLiteral("tsScanResult"), QStringLiteral("Results"));
    QWidget* tsParams = page(pcMain, QStringLiteral("tsParams"), QStringLiteral("Settings"));
    QWidget* tsAbout = page(pcMain, QStringLiteral("tsAbout"), QStringLiteral("About"));
    QWidget* tsHelp = page(pcMain, QStringLiteral("tsHelp"), QStringLiteral("Help"));
    // Six pages in this order; the loop below gives them ImageIndex 0 to 5, the numbers the Scan
    // page's own tabs continue from at 6.
    QWidget* tsDebug = page(pcMain, QStringLiteral("tsDebug"), QStringLiteral("Debug"));
    // The tabs' pictures, by their place in ilMainTabs.
    for (QWidget* tab : {tsScanConfig, tsScanResult, tsParams, tsAbout, tsHelp, tsDebug})
        tab->setProperty("ImageIndex", pcMain->indexOf(tab));
    on(tsScanResult, TFormEvent::Show, QStringLiteral("tsScanResultShow"));
    on(tsParams, TFormEvent::Show, QStringLiteral("tsParamsShow"));
    on(tsAbout, TFormEvent::Show, QStringLiteral("tsAboutShow"));
    on(tsHelp, TFormEvent::Show, QStringLiteral("tsHelpShow"));
    on(tsHelp, TFormEvent::Hide, QStringLiteral("tsHelpHide"));

    const std::pair<QWidget*, const char*> strips[] = {{tsScanConfig, "pScanConfigTop"},
                                                       {tsScanResult, "pScanResultTop"},
                                                       {tsParams, "pParamsTop"},
                                                       {tsAbout, "pAboutTop"},
                                                       {tsHelp, "pHelpTop"}};
    // The binding named page hides the builder's page() inside this loop only. Each listed page
    // gets a margin-free column starting with its strip; tsDebug is not listed and gets no column
    // here.
    for (const auto& [page, name] : strips) {
        auto* column = new QVBoxLayout(page);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(topStrip(*this, page, QLatin1String(name)));
    }
    // The page builders run after the layouts exist, since buildScanConfig and buildScanResult
    // cast the page's layout to QVBoxLayout and add their row to it.
    buildScanConfig(tsScanConfig);
    buildScanResult(tsScanResult);
    buildParams(tsParams);
    buildAbout(tsAbout);
    buildHelp(tsHelp);
    buildDebug(tsDebug);
}

// A page's left title panel beside its content.
QWidget* leftTitlePage(TMainFormBuilder& b, QWidget* page, const QString& panelName, const QString& labelName,
                       const QString& pictureName, const QString& title)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Needs the page's QVBoxLayout from buildWindow; the row takes all remaining height.
    static_cast<QVBoxLayout*>(page->layout())->addLayout(row, 1);
    QFrame* left = b.panel(page, panelName);
    // A framed title column 150 pixels wide; the picture is skipped when pictureName is empty.
    left->setFixedWidth(150);
    left->setFrameShape(QFrame::StyledPanel);
    auto* leftColumn = new QVBoxLayout(left);
    if (!pictureName.isEmpty())
        leftColumn->addWidget(b.picture(left, pictureName));
    QLabel* caption = b.label(left, labelName, title);
    caption->setWordWrap(true);
    QFont font = caption->font();
    // The title is 1.4 times the default size, bold and wrapped to fit the 150 pixels.
    font.setPointSizeF(font.pointSizeF() * 1.4);
    font.setBold(true);
    caption->setFont(font);
    leftColumn->addWidget(caption);
    leftColumn->addStretch(1);
    row->addWidget(left);
    auto* content = new QWidget(page);
    row->addWidget(content, 1);
    // The content widget has no layout of its own; the caller gives it one, as scrolledPanel does.
    return content;
}

QWidget* scrolledPanel(TMainFormBuilder& b, QWidget* content, const QString& panelName, const QString& scrollName)
{
    // content must have no layout yet, like the widget leftTitlePage returns, because Qt will not
    // set a second layout on a widget.
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    QFrame* panel = b.panel(content, panelName);
    column->addWidget(panel);
    auto* panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    QWidget* surface = nullptr;
    panelColumn->addWidget(b.scrollBox(panel, scrollName, &surface));
    // Returns the scroll box's inner widget, where the caller puts the page's controls.
    return surface;
}
