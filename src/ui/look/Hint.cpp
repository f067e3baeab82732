/*
 * Mirrors THintModel onto a frameless tool-tip window. ShowHintWindow, CancelHintWindow, the two
 * timer handlers, the mouse filter on the panel and text, and leaveEvent each feed the model and
 * then call Sync. Sync copies the model's size, place, visibility, opacity and timer requests onto
 * the widgets and QTimers. The constructor registers the window in the global fHint, and the
 * destructor clears it only if it still points there.
 */
#include "ui/look/Hint.h"

#include "foundation/widgets/LibGenControls.h"
#include "ui/look/HintPanelBorder.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesApply.h"

#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>

// Set by the latest TfHint constructed. Callers must check it for null.
TfHint* fHint = nullptr;

// By default the cursor comes from QCursor::pos. Tests replace that through SetCursorSource.
TfHint::TfHint(QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_cursor([] { return QCursor::pos(); })
{
    setObjectName(QStringLiteral("fHint"));
    // The hint must not take focus from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    QFont formFont(QStringLiteral("Tahoma"));
    formFont.setPixelSize(11);
    setFont(formFont);

    pText = new QFrame(this);
    pText->setObjectName(QStringLiteral("pText"));
    pText->setFrameShape(QFrame::NoFrame);
    // With mouse tracking on, moves without a button pressed also reach the event filter, and
    // those moves restart the display time.
    pText->setMouseTracking(true);
    sBackground = new QWidget(pText);
    sBackground->setObjectName(QStringLiteral("sBackground"));
    imBackground = new QLabel(pText);
    imBackground->setObjectName(QStringLiteral("imBackground"));
    imBackground->setScaledContents(true);
    imBackground->setPixmap(QPixmap(QStringLiteral(":/look/HintHalftone.png")));
    // The two background layers let the mouse through, so presses and moves reach pText and lText,
    // which the filter watches.
    imBackground->setAttribute(Qt::WA_TransparentForMouseEvents);
    sBackground->setAttribute(Qt::WA_TransparentForMouseEvents);
    lText = new QLabel(pText);
    lText->setObjectName(QStringLiteral("lText"));
    lText->setTextFormat(Qt::PlainText);
    lText->setWordWrap(false);
    lText->setMouseTracking(true);
    // Only the panel and the text are filtered. Leaving the window itself arrives through
    // leaveEvent.
    pText->installEventFilter(this);
    lText->installEventFilter(this);

    tShowHide = new QTimer(this);
    tShowHide->setObjectName(QStringLiteral("tShowHide"));
    connect(tShowHide, &QTimer::timeout, this, &TfHint::tShowHideTimer);
    tFadding = new QTimer(this);
    tFadding->setObjectName(QStringLiteral("tFadding"));
    connect(tFadding, &QTimer::timeout, this, &TfHint::tFaddingTimer);
    // Registered last. A second TfHint would take over the pointer, and the first one's destructor
    // would then leave it alone.
    fHint = this;
}

TfHint::~TfHint()
{
    // Only clears the pointer if no later window has replaced it.
    if (fHint == this)
        fHint = nullptr;
}

void TfHint::SetCursorSource(std::function<QPoint()> cursor)
{
    m_cursor = std::move(cursor);
}

void TfHint::ShowHintWindow(const QString& text, int32_t boundsLeft, int32_t boundsTop, int32_t boundsRight,
                            int32_t boundsBottom, int32_t offsetY, int32_t delayMs, int32_t durationMs, bool fade)
{
    const TThemeValues& theme = ThemeValues();
    // Border, colours and font are taken from the current theme on every show, so a theme change
    // applies to the next hint.
    SetHintPanelBorder(pText, theme.CellHintBorderStyle);
    // Before any theme is loaded the spec is empty: the design's font stays.
    if (theme.DefaultFont.Size != 0)
        ThemeFont(this, theme.DefaultFont, tfName | tfSize | tfStyle, 1.0f);
    SetBackgroundColour(sBackground, ToQColor(theme.ColorFHintBack));
    QPalette textPalette = lText->palette();
    textPalette.setColor(QPalette::WindowText, ToQColor(theme.ColorFHintFont));
    lText->setPalette(textPalette);
    // The label takes the window's font after ThemeFont has set it, so the text is measured in the
    // font it is shown in.
    lText->setFont(font());
    lText->setText(text);
    // The label's natural size becomes the model's window size plus the margin on each side. For
    // example, a 200×14 label gives a 220×34 window.
    lText->adjustSize();
    // The model restarts its show/hide timer with the delay. Sync then starts the real QTimer,
    // because the timer's start count has moved.
    m_model.Prepare(lText->size(), {boundsLeft, boundsTop, boundsRight, boundsBottom}, offsetY, delayMs, durationMs,
                    fade);
    Sync();
}

void TfHint::CancelHintWindow()
{
    m_model.Cancel();
    Sync();
}

void TfHint::tShowHideTimer()
{
    // The cursor is read at the tick, so a delayed hint appears where the mouse is when the delay
    // ends, not where it was asked for.
    m_model.ShowHideTick(m_cursor());
    Sync();
}

void TfHint::tFaddingTimer()
{
    m_model.FadeTick();
    Sync();
}

bool TfHint::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lText || watched == pText) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Only a press on the text records the drag's grab point. A press on the panel's
            // margin is swallowed without one.
            if (watched == lText)
                m_model.MouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
            return true;
        case QEvent::MouseMove: {
            const auto* move = static_cast<QMouseEvent*>(event);
            // Moves over either widget are turned into the text's coordinates, so they compare
            // with the grab point from MouseDown. With the text at (10,10), panel point (50,20)
            // becomes (40,10).
            const QPoint inText = static_cast<QWidget*>(watched)->mapTo(this, move->position().toPoint()) -
                                  lText->pos();
            m_model.MouseMove(inText, (move->buttons() & Qt::LeftButton) != 0);
            Sync();
            // Handled here only: passed on to the panel it would move twice.
            return true;
        }
        case QEvent::Leave:
            // Moving from the text onto the panel's margin counts as leaving.
            if (watched == lText) {
                // Leaving the panel itself also reaches leaveEvent, so only the text's leave is
                // handled here.
                m_model.MouseLeave();
                Sync();
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfHint::leaveEvent(QEvent* event)
{
    m_model.MouseLeave();
    Sync();
    QWidget::leaveEvent(event);
}

void TfHint::Sync()
{
    const QRect geometry = m_model.Geometry();
    // Children are laid out again only when the model's size changes, which happens at each
    // Prepare.
    if (size() != geometry.size()) {
        resize(geometry.size());
        pText->setGeometry(rect());
        sBackground->setGeometry(pText->rect());
        imBackground->setGeometry(pText->rect());
        lText->move(THintModel::kMargin, THintModel::kMargin);
    }
    if (m_model.Visible()) {
        move(geometry.topLeft());
        // The model's alpha of 0–255 becomes Qt's opacity. For example, 150 gives about 0.59.
        // Without blending the window is fully opaque.
        setWindowOpacity(m_model.AlphaBlend() ? m_model.Alpha() / 255.0 : 1.0);
        if (!isVisible())
            show();
    } else if (isVisible()) {
        hide();
    }
    const THintTimer& showHide = m_model.ShowHideTimer();
    if (!showHide.Active)
        tShowHide->stop();
    else if (showHide.Starts != m_showHideStarts || !tShowHide->isActive())
        tShowHide->start(showHide.IntervalMs);
    // The count is stored whatever the branch, so a stopped timer does not restart on the next
    // Sync.
    m_showHideStarts = showHide.Starts;
    const THintTimer& fading = m_model.FadeTimer();
    if (!fading.Active)
        tFadding->stop();
    else if (fading.Starts != m_fadeStarts || !tFadding->isActive())
        tFadding->start(fading.IntervalMs);
    m_fadeStarts = fading.Starts;
}
