// The construction of a scan's page: the page panel and its right side, the
// wait panel, the item details panel and the side panel's popup.

#include "foundation/widgets/Shape.h"
#include "engine/Scan.h"
#include "ui/look/Container.h"
#include "ui/scantab/Scan2Tab.h"
#include "ui/scantab/ScanViewExifGrid.h"
#include "ui/scantab/ScanViewPageCopy.h"
#include "ui/scantab/ScanViewStatusText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The status bar's two panels.
constexpr int32_t kStatusFirstWidth = 100;
// Design pixels, scaled by ScaleDesign: the first panel's width is 100, the second's 200, and the
// bar's one-line height 20.
constexpr int32_t kStatusSecondWidth = 200;
constexpr int32_t kStatusHeight = 20;
// Picture of ilPopupMenuGrid shown by the panel-size item.
constexpr int32_t kPanelSizeImage = 54;

} // namespace

TScanPage::TScanPage(TScan& scan, TScanTab* tab, const TScanPageRefs& refs, QWidget* area, float scale)
    : Scan(scan)
    , ScanTab(tab)
    , m_refs(&refs)
    , m_scale(scale)
{
    // Posted wait messages reach handleWaitMessage; any payload is dropped. The page parents the
    // target, so it is freed with the page.
    m_waitTarget = new platform::MessageTarget(
        [this](uint32_t message, uintptr_t wParam, intptr_t lParam, std::unique_ptr<platform::MessagePayload>) {
            handleWaitMessage(message, wParam, lParam);
        },
        this);
    auto* page = new QFrame(area);
    page->setObjectName(QStringLiteral("pScanResult"));
    // The page stays hidden until Show.
    page->hide();
    noteCreated(page);
    pScanResult = page;
    // The page joins the area's layout, taking its free space, only when that layout is a box
    // layout.
    if (auto* column = qobject_cast<QBoxLayout*>(area->layout()))
        column->addWidget(page, 1);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    pRight = copy<QFrame>(page, QStringLiteral("pRight"));
    row->addWidget(pRight, 1);
    // The column that BuildAfterGrid fills, grid first and status bar under it.
    auto* rightColumn = new QVBoxLayout(pRight);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
}

TScanPage::~TScanPage()
{
    // The labels freed under the mouse get a last Leave while half gone.
    m_freeing = true;
    // Deleting the page frame frees every control made under it, and the QPointer then turns null.
    delete pScanResult.data();
}

void TScanPage::noteCreated(QObject* control)
{
    // Keeps the order that CreationOrder returns.
    m_created.append(control);
}

void TScanPage::place(QWidget* control, const QRect& design)
{
    // Design rectangles are at 96 dots per inch and get scaled to the screen here.
    control->setGeometry(ScaleDesign(design, m_scale));
}

void TScanPage::BuildAfterGrid(QWidget* gridWidget)
{
    // Relies on the constructor having given pRight a vertical box layout.
    auto* rightColumn = static_cast<QVBoxLayout*>(pRight->layout());
    dgScan = gridWidget;
    // A null grid is recorded as dgScan but added nowhere.
    if (gridWidget != nullptr) {
        noteCreated(gridWidget);
        rightColumn->addWidget(gridWidget, 1);
    }
    sb = copy<QStatusBar>(pRight, QStringLiteral("sb"));
    sb->setFixedHeight(ScaleDesign(kStatusHeight, m_scale));
    sb->setSizeGripEnabled(false);
    for (const int32_t index : {0, 1}) {
        auto* text = new TStatusPanelText(sb);
        text->setMinimumWidth(ScaleDesign(index == 0 ? kStatusFirstWidth : kStatusSecondWidth, m_scale));
        sb->addWidget(text, index);
        StatusPanels[index] = text;
        // Whenever a panel's text needs more or fewer lines, the bar's height is fitted again.
        QObject::connect(text, &TStatusPanelText::LinesChanged, sb, [this] { fitStatusBar(); });
    }
    // Shown with the grid's first status texts.
    sb->hide();
    rightColumn->addWidget(sb);

    buildSidePanelTop();
    buildWaitPanel();
    buildCellHint();
    buildStatistics();
    buildSidePanelBottom();
}

void TScanPage::fitStatusBar()
{
    // At least one line; the line height is the tallest among the two panels' fonts.
    int32_t lines = 1;
    int32_t lineHeight = 0;
    for (const TStatusPanelText* panel : StatusPanels)
        if (panel != nullptr) {
            lines = std::max(lines, panel->LinesNeeded());
            lineHeight = std::max(lineHeight, panel->fontMetrics().lineSpacing());
        }
    // For example 3 lines with a line spacing of 16 at scale 1 give 20 + 2 * 16 = 52.
    sb->setFixedHeight(ScaleDesign(kStatusHeight, m_scale) + (lines - 1) * lineHeight);
}

void TScanPage::buildWaitPanel()
{
    pJobRunning = copy<QFrame>(pRight, QStringLiteral("pJobRunning"), QRect(56, 289, 297, 83));
    pJobRunning->setFrameShape(QFrame::Box);
    pJobRunning->setLineWidth(1);
    pJobRunning->hide();
    pJobRunning->raise();
    imJobRunning = copy<QLabel>(pJobRunning, QStringLiteral("imJobRunning"), QRect(8, 6, 66, 66));
    tJobRunning = new QTimer(pJobRunning);
    tJobRunning->setObjectName(QStringLiteral("tJobRunning"));
    noteCreated(tJobRunning);
    // Its left edge is 297 - 210 - 2 = 85, so the right part ends 2 pixels inside the 297-wide
    // panel.
    pJobRunningRight = copy<QFrame>(pJobRunning, QStringLiteral("pJobRunningRight"), QRect(297 - 210 - 2, 2, 210, 77));
    pJobRunningRight->setFrameShape(QFrame::Panel);
    pJobRunningRight->setFrameShadow(QFrame::Sunken);
    sJobRunningBack = copy<TShape>(pJobRunningRight, QStringLiteral("sJobRunningBack"), QRect(1, 67, 189, 10));
    // The front bar sits 1 pixel inside the back bar on every side but its right.
    sJobRunningFront = copy<TShape>(pJobRunningRight, QStringLiteral("sJobRunningFront"), QRect(2, 68, 115, 8));
    bJobRunning = copy<QPushButton>(pJobRunningRight, QStringLiteral("bJobRunning"), QRect(194, 63, 14, 14));
    bJobRunning->setText(QString(QChar(0x2718)));
    // Clicking cancel leaves the keyboard focus where it was.
    bJobRunning->setFocusPolicy(Qt::NoFocus);
    connect(bJobRunning, &QPushButton::clicked, this, &TScanPage::WaitCancelClick);
    connect(tJobRunning, &QTimer::timeout, this, &TScanPage::WaitTimerTick);
    lJobRunning = copy<QLabel>(pJobRunningRight, QStringLiteral("lJobRunning"), QRect(0, 27, 210, 22));
    lJobRunning->setAlignment(Qt::AlignCenter);
}

void TScanPage::buildCellHint()
{
    // Raised above the grid that was added before it, and hidden until ShowItemDetails.
    pCellHint = copy<QFrame>(pRight, QStringLiteral("pCellHint"), QRect(120, 70, 281, 143));
    pCellHint->hide();
    pCellHint->raise();
    // The design size holds only until ShowItemDetails sets the shape to the panel's contents
    // rectangle.
    sCellHintBackground = copy<TShape>(pCellHint, QStringLiteral("sCellHintBackground"), QRect(0, 0, 281, 143));
    imCellHint = copy<QLabel>(pCellHint, QStringLiteral("imCellHint"), QRect(2, 0, 250, 60));
    imCellHintLink = copy<QLabel>(pCellHint, QStringLiteral("imCellHintLink"), QRect(30, 65, 16, 16));
    // This x of 5 is the margin that ShowItemDetails reads back for the panel's right side.
    pbCellHintIcon = copy<TPaintBox>(pCellHint, QStringLiteral("pbCellHintIcon"), QRect(5, 65, 16, 16));
    imCellHintVisible = copy<QLabel>(pCellHint, QStringLiteral("imCellHintVisible"), QRect(55, 65, 16, 16));
    imCellHintReadOnly = copy<QLabel>(pCellHint, QStringLiteral("imCellHintReadOnly"), QRect(80, 65, 16, 16));
    imCellHintZip = copy<QLabel>(pCellHint, QStringLiteral("imCellHintZip"), QRect(105, 65, 16, 16));
    // The image list pictures are stretched to fill their 16x16 boxes.
    for (QLabel* picture : {imCellHint, imCellHintLink, imCellHintVisible, imCellHintReadOnly, imCellHintZip})
        picture->setScaledContents(true);
    lCellHintFilename = copy<QLabel>(pCellHint, QStringLiteral("lCellHintFilename"), QRect(29, 4, 240, 18));
    lCellHintFolder = copy<QLabel>(pCellHint, QStringLiteral("lCellHintFolder"), QRect(29, 22, 240, 18));
    lCellHintSize = copy<QLabel>(pCellHint, QStringLiteral("lCellHintSize"), QRect(29, 40, 140, 18));
    lCellHintTime = copy<QLabel>(pCellHint, QStringLiteral("lCellHintTime"), QRect(177, 40, 100, 18));
    lCellHintAnomalyCode = copy<QLabel>(pCellHint, QStringLiteral("lCellHintAnomalyCode"), QRect(130, 64, 140, 18));
    // Every repaint of the box draws CellHintItem's icon through CellHintIconPaint.
    connect(pbCellHintIcon, &TPaintBox::paint, this, &TScanPage::CellHintIconPaint);
    // The strip's top is the height the panel is cut to when no frames are shown.
    sCellHintVideoStripe = copy<TShape>(pCellHint, QStringLiteral("sCellHintVideoStripe"), QRect(5, 86, 268, 50));
}

void TScanPage::BuildPopups(QMenu* gridPopup)
{
    // The menu is a child of the status bar, so it is freed with the page.
    pmPanel = new QMenu(sb);
    pmPanel->setObjectName(QStringLiteral("pmPanel"));
    noteCreated(pmPanel);
    miPanelSize = pmPanel->addAction(QString());
    miPanelSize->setObjectName(QStringLiteral("miPanelSize"));
    // The index is stored even without a container, which leaves the item without an icon.
    miPanelSize->setProperty("ImageIndex", kPanelSizeImage);
    if (dmContainer != nullptr)
        miPanelSize->setIcon(QPixmap::fromImage(dmContainer->ilPopupMenuGrid.Image(kPanelSizeImage)));
    // This does the same as a double-click on imLeft.
    connect(miPanelSize, &QAction::triggered, this, [this] { Scan.TogglePanel(); });
    imLeft->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(imLeft, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmPanel->popup(imLeft->mapToGlobal(at)); });

    // Chart popups come first, then the panel popup, then the grid's and the tab's when they
    // exist.
    PagePopupMenus = {pmStatsHisto1, pmStatsHisto2, pmPanel};
    if (gridPopup != nullptr)
        PagePopupMenus.append(gridPopup);
    if (ScanTab != nullptr)
        PagePopupMenus.append(ScanTab->pmTab);
}
