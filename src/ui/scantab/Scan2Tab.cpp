/*
 * Builds and runs one scan's button in the strip of scan tabs: a frameless panel that holds a
 * background picture, a caption, a close picture and a progress strip along its bottom edge.
 * RefreshCaption sizes the panel to fit the caption, SetProgress fills the strip, and SetActive or
 * SetInactive with ShowState pick the theme images and colours. The event filter swaps the
 * pictures on hover and press, and turns left clicks into activating or closing the scan. The
 * context menu sets its texts and visibility each time it opens, from ScanTabPopupState.
 */
#include "ui/scantab/Scan2Tab.h"

#include "engine/Scan.h"
#include "engine/ScanList.h"
#include "foundation/widgets/Shape.h"
#include "settings/Lang.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesApply.h"
#include "ui/scantab/Scan2TabRules.h"
#include "ui/scantab/ScanViewRefs.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>

namespace {

// Backgrounds of ilTab and close icons of ilTabClose.
constexpr int32_t kBackDefault = 0;
// These are indices into the theme's ilTab and ilTabClose image lists.
constexpr int32_t kBackSelected = 1;
constexpr int32_t kBackRollover = 2;
constexpr int32_t kCloseDefault = 0;
constexpr int32_t kCloseRollover = 1;
constexpr int32_t kCloseDown = 2;

// The caption starts 10 pixels in, the close picture sits 10 to the right of the caption with a
// 2-pixel right margin, and the strip is 2 high along the bottom.
constexpr int32_t kCaptionLeft = 10;
constexpr int32_t kCloseGap = 10;
constexpr int32_t kCloseRightMargin = 2;
constexpr int32_t kCloseTop = 5;
constexpr int32_t kStripHeight = 2;

QAction* addItem(QMenu* menu, const QString& name)
{
    auto* action = menu->addAction(QString());
    action->setObjectName(name);
    return action;
}

} // namespace

// The panel starts 0 wide and becomes wide enough for the caption in RefreshCaption.
TScanTab::TScanTab(TScan& scan, int32_t number, QWidget* strip, int32_t rowHeight, ScanList* list, float scale)
    : ScanNumber(number)
    , OwnerScan(scan)
    , m_list(list)
{
    auto* panel = new QFrame(strip);
    panel->setObjectName(QStringLiteral("ScanTab%1").arg(number));
    panel->setFrameShape(QFrame::NoFrame);
    panel->setAutoFillBackground(false);
    // The height is rowHeight divided by scale: for example, a rowHeight of 30 at scale 1.5 gives
    // 20.
    panel->resize(0, int(float(rowHeight) / scale));
    Panel = panel;

    // The background is created first, so the caption and close picture, as later siblings, paint
    // above it.
    imBackground = new QLabel(panel);
    imBackground->setObjectName(QStringLiteral("imBackground"));
    imBackground->setScaledContents(true);
    imBackground->installEventFilter(this);

    lCaption = new QLabel(panel);
    lCaption->setObjectName(QStringLiteral("lCaption"));
    QFont font = lCaption->font();
    font.setPointSize(FontSize);
    lCaption->setFont(font);
    lCaption->move(kCaptionLeft, CaptionTop);
    lCaption->installEventFilter(this);

    const TThemeImageList& closeIcons = ThemeValues().ilTabClose;
    imClose = new QLabel(panel);
    imClose->setObjectName(QStringLiteral("imClose"));
    // Only the close picture's top is scaled; its width and height are those of the theme's close
    // icons.
    imClose->setGeometry(0, ScaleDesign(kCloseTop, scale), closeIcons.Width(), closeIcons.Height());
    imClose->setScaledContents(true);
    imClose->installEventFilter(this);
    showClose(kCloseDefault);

    pStrip = new QFrame(panel);
    pStrip->setObjectName(QStringLiteral("pStrip"));
    pStrip->setFrameShape(QFrame::NoFrame);
    // The strip, like the panel, is 0 wide until RefreshCaption sets its width.
    pStrip->setGeometry(0, panel->height() - kStripHeight, panel->width(), kStripHeight);
    sStrip = new TShape(pStrip);
    sStrip->setObjectName(QStringLiteral("sStrip"));
    // A fill 0 wide means no progress is shown until SetProgress or RefreshCaption sizes it.
    sStrip->setGeometry(0, 0, 0, kStripHeight);

    pmTab = new QMenu(panel);
    pmTab->setObjectName(QStringLiteral("pmTab"));
    // pmTabPopup sets the menu's texts and visibility just before each opening.
    connect(pmTab, &QMenu::aboutToShow, this, &TScanTab::pmTabPopup);
    panel->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(panel, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { pmTab->popup(Panel->mapToGlobal(at)); });
    for (QWidget* part : {static_cast<QWidget*>(imBackground), static_cast<QWidget*>(lCaption),
                          static_cast<QWidget*>(imClose)}) {
        part->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(part, &QWidget::customContextMenuRequested, this,
                [this, part](const QPoint& at) { pmTab->popup(part->mapToGlobal(at)); });
    }

    miClose = addItem(pmTab, QStringLiteral("miClose"));
    miStop = addItem(pmTab, QStringLiteral("miStop"));
    miCloseCompleted = addItem(pmTab, QStringLiteral("miCloseCompleted"));
    miPauseRestart = addItem(pmTab, QStringLiteral("miPauseRestart"));
    connect(miClose, &QAction::triggered, this, [this] { OwnerScan.RequestClose(); });
    connect(miStop, &QAction::triggered, this, [this] { OwnerScan.Stop(false); });
    connect(miPauseRestart, &QAction::triggered, this, [this] { OwnerScan.PauseResume(); });
    // The lambda captures only the list, so neither it nor the deferred call touches this tab.
    connect(miCloseCompleted, &QAction::triggered, this, [list = m_list] {
        // Closing may free this button: done once the menu is left.
        if (list != nullptr)
            QTimer::singleShot(0, [list] { list->CloseAll(true, false); });
    });
    showBackground(kBackDefault);
}

TScanTab::~TScanTab()
{
    // A part freed under the mouse gets a last Leave from Qt while it is
    // half gone: the filter must not answer it with a new picture.
    m_freeing = true;
    // Deleting the panel frees every part made on it, the menu included; when the panel is already
    // gone, data() is null and the delete does nothing.
    delete Panel.data();
}

// The number goes in as the text's parameter: scan 3 passes "[3]".
QString TScanTab::GetCaption() const
{
    // The text puts its own blank before the number.
    return GetLangText1(10220, u'[' + QString::number(ScanNumber) + u']');
}

// For example, a caption at x 10 and 60 wide puts the close picture at 80; with 16-wide close
// icons the panel becomes 98 wide, and the background and strip follow that width.
void TScanTab::RefreshCaption()
{
    if (Panel == nullptr)
        return;
    lCaption->setText(GetCaption());
    lCaption->adjustSize();
    const int32_t closeLeft = lCaption->x() + lCaption->width() + kCloseGap;
    imClose->move(closeLeft, imClose->y());
    const int32_t width = closeLeft + imClose->width() + kCloseRightMargin;
    Panel->resize(width, Panel->height());
    imBackground->setGeometry(0, 0, width, Panel->height());
    pStrip->setGeometry(0, Panel->height() - kStripHeight, width, kStripHeight);
    // The fill is recomputed from the stored Percent, since the strip's width may have just
    // changed.
    sStrip->resize(ScanTabFillWidth(pStrip->width(), Percent), kStripHeight);
}

// The percent is stored even without a panel, and RefreshCaption uses it later.
void TScanTab::SetProgress(int32_t percent)
{
    Percent = percent;
    if (Panel != nullptr)
        sStrip->resize(ScanTabFillWidth(pStrip->width(), percent), kStripHeight);
}

void TScanTab::SetActive()
{
    bActive = true;
    ShowState();
}

void TScanTab::SetInactive()
{
    bActive = false;
    ShowState();
}

int32_t TScanTab::Width() const
{
    return Panel != nullptr ? Panel->width() : 0;
}

int32_t TScanTab::Height() const
{
    return Panel != nullptr ? Panel->height() : 0;
}

// A part made after its parent is shown stays hidden until show(), so a tab appears once it is
// first placed.
void TScanTab::SetPosition(int32_t left, int32_t top)
{
    if (Panel == nullptr)
        return;
    Panel->move(left, top);
    Panel->show();
}

void TScanTab::ShowState()
{
    if (Panel == nullptr)
        return;
    const TThemeValues& theme = ThemeValues();
    showBackground(bActive ? kBackSelected : kBackDefault);
    QPalette palette = lCaption->palette();
    palette.setColor(QPalette::WindowText,
                     ToQColor(bActive ? theme.ColorTabSelectedFont : theme.ColorTabNotSelectedFont));
    lCaption->setPalette(palette);
}

// The point size is reset before ThemeFont applies the theme's name, size and style, and then the
// caption's top is recomputed for the theme's tab font.
void TScanTab::ApplyTheme()
{
    if (Panel == nullptr)
        return;
    const TThemeValues& theme = ThemeValues();
    ShowState();
    showClose(kCloseDefault);
    ShowState();
    QFont font = lCaption->font();
    font.setPointSize(FontSize);
    lCaption->setFont(font);
    ThemeFont(lCaption, theme.TabFont, tfName | tfSize | tfStyle, 1.0f);
    lCaption->adjustSize();
    sStrip->SetBrushColor(ToQColor(theme.ColorProgressTab));
    sStrip->SetPenColor(ToQColor(theme.ColorProgressTab));
    lCaption->move(lCaption->x(), ScanTabCaptionTop(theme.TabFont.Name, theme.DefaultFont.Name, CaptionTop));
}

// The pause item's text changes only when the state gives a nonzero text id; otherwise it keeps
// its previous text.
void TScanTab::pmTabPopup()
{
    miClose->setText(GetLangText(11195));
    miStop->setText(GetLangText(11196));
    miCloseCompleted->setText(GetLangText(11199));
    const int32_t countIdle = m_list != nullptr ? m_list->CountIdle() : 0;
    const TScanTabPopupState state = ScanTabPopupState(OwnerScan.ScanStatus, OwnerScan.IsEnded(true), countIdle);
    miClose->setVisible(state.CloseVisible);
    miStop->setVisible(state.StopVisible);
    miCloseCompleted->setVisible(state.CloseCompletedVisible);
    miPauseRestart->setVisible(state.PauseRestartVisible);
    if (state.PauseRestartText != 0)
        miPauseRestart->setText(GetLangText(state.PauseRestartText));
}

// The filter always hands the event on to the base class, so it only adds effects and consumes
// nothing; once m_freeing is set it adds nothing at all.
bool TScanTab::eventFilter(QObject* watched, QEvent* event)
{
    if (m_freeing)
        return QObject::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    const bool leftButton =
        (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease)
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    if (watched == imBackground || watched == lCaption) {
        if (type == QEvent::Enter)
            showBackground(kBackRollover);
        else if (type == QEvent::Leave)
            ShowState();
        else if (type == QEvent::MouseButtonRelease && leftButton)
            imBackgroundClick();
    } else if (watched == imClose) {
        if (type == QEvent::Enter) {
            showClose(kCloseRollover);
            showBackground(kBackRollover);
        } else if (type == QEvent::Leave) {
            imCloseMouseLeave();
        } else if (type == QEvent::MouseButtonPress && leftButton) {
            showClose(kCloseDown);
        } else if (type == QEvent::MouseButtonRelease && leftButton) {
            // The close picture returns to rollover after the press; the scan closes only if the
            // release is still inside the picture, so dragging off the picture before releasing
            // cancels the close.
            showClose(kCloseRollover);
            ShowState();
            if (imClose->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
                OwnerScan.RequestClose();
        }
    }
    return QObject::eventFilter(watched, event);
}

void TScanTab::imBackgroundClick()
{
    if (m_list != nullptr)
        m_list->Activate(&OwnerScan);
}

void TScanTab::imCloseMouseLeave()
{
    showClose(kCloseDefault);
    ShowState();
}

// Both helpers store the index they show in a member, then load that image from the current theme.
void TScanTab::showBackground(int32_t index)
{
    m_background = index;
    imBackground->setPixmap(QPixmap::fromImage(ThemeValues().ilTab.Image(index)));
}

void TScanTab::showClose(int32_t index)
{
    m_close = index;
    imClose->setPixmap(QPixmap::fromImage(ThemeValues().ilTabClose.Image(index)));
}
