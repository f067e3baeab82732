#include "ui/main/scans/MainScanStartWindow.h"

#include "settings/Lang.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesApply.h"
#include "ui/look/Themes.h"
#include "ui/look/ThemesPictures.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace {

QLabel* label(QWidget* parent, const char* name, const QRect& bounds)
{
    auto* made = new QLabel(parent);
    made->setObjectName(QLatin1String(name));
    made->setGeometry(bounds);
    return made;
}

QPushButton* button(QWidget* parent, const char* name, int32_t left, int32_t text, int32_t hint)
{
    auto* made = new QPushButton(GetLangText(text), parent);
    made->setObjectName(QLatin1String(name));
    made->setGeometry(left, 133, 117, 33);
    made->setToolTip(GetLangText(hint));
    return made;
}

// How far the counters' font sits too low, for the fonts drawn with a tall
// ascent.
int32_t numFontLift(const QString& name)
{
    static const struct {
        const char* Name;
        int32_t Lift;
    } lifts[] = {{"Segoe Print", 12}, {"Livingstone", 5}, {"Fvriosa", 6}, {"Counter Flipper", 2}};
    for (const auto& lift : lifts)
        if (name == QLatin1String(lift.Name))
            return lift.Lift;
    return 0;
}

} // namespace

TScanStartWindow::TScanStartWindow(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint |
                         Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("fPrepareGroopPool"));
    setFixedSize(kClientWidth, kClientHeight);
    const TThemeValues& theme = ThemeValues();
    ThemeFont(this, theme.DefaultFont, tfAll, 1.0f);
    setAutoFillBackground(true);
    QPalette back = palette();
    back.setColor(QPalette::Window, ToQColor(theme.ColorMsgBoxBottomBack));
    setPalette(back);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("pTop"));
    top->setGeometry(0, 0, kClientWidth, 118);
    top->setAutoFillBackground(true);
    QPalette topBack = top->palette();
    topBack.setColor(QPalette::Window, ToQColor(theme.ColorMsgBoxTopBack));
    top->setPalette(topBack);

    m_progress = label(top, "imProgress", {24, 13, 66, 66});
    QLabel* numItems = label(top, "imNumItems", {113, 28, 40, 40});
    QLabel* numFiles = label(top, "imNumFiles", {322, 28, 40, 40});
    const int32_t lift = numFontLift(theme.PrepareGroupPoolNumFont.Name);
    m_numItemsValue = label(top, "lNumItemsValue", {156, 31 - lift, 160, 24});
    m_numFilesValue = label(top, "lNumFilesValue", {365, 31 - lift, 170, 24});
    for (QLabel* value : {m_numItemsValue, m_numFilesValue}) {
        QFont bold(QStringLiteral("Arial"));
        bold.setPixelSize(23);
        bold.setBold(true);
        value->setFont(bold);
        ThemeFont(value, theme.PrepareGroupPoolNumFont, tfAll, 1.0f);
        value->setText(QStringLiteral("0"));
    }
    QLabel* lNumItems = label(top, "lNumItems", {156, 53, 160, 18});
    QLabel* lNumFiles = label(top, "lNumFiles", {365, 53, 170, 18});
    lNumItems->setText(GetLangText(11152));
    lNumFiles->setText(GetLangText(13520));
    for (QLabel* caption : {lNumItems, lNumFiles})
        ThemeFont(caption, theme.DefaultFont, tfName, 1.0f);

    m_fileInProgress = label(top, "lFileInProgress", {16, 94, 513, 16});
    QFont console(QStringLiteral("Monospace"));
    console.setStyleHint(QFont::TypeWriter);
    console.setPixelSize(11);
    m_fileInProgress->setFont(console);
    QPalette path = m_fileInProgress->palette();
    path.setColor(QPalette::WindowText, ToQColor(theme.ColorMsgBoxTopFont));
    m_fileInProgress->setPalette(path);

    if (const TTheme* current = CurrentTheme()) {
        const QString pictures = ThemeFolder(*current) + QStringLiteral("/Common/PrepareGroupPool/");
        LoadImageFile(pictures + QStringLiteral("imNumItems.png"), numItems);
        LoadImageFile(pictures + QStringLiteral("imNumFiles.png"), numFiles);
    }

    m_cancel = button(this, "bCancel", 48, 124, 13531);
    m_pause = button(this, "bPause", 215, 11182, 11197);
    m_scan = button(this, "bScan", 381, 13532, 13533);
    m_scan->setDefault(true);

    m_animation.setInterval(std::max(1, theme.AnimSearchingTimer));
    connect(&m_animation, &QTimer::timeout, this, &TScanStartWindow::nextFrame);
}

int32_t TScanStartWindow::MaxChars() const
{
    const int32_t charWidth = QFontMetrics(m_fileInProgress->font()).horizontalAdvance(u' ');
    return charWidth > 0 ? m_fileInProgress->width() / charWidth : 0;
}

void TScanStartWindow::SetAnimationRunning(bool running)
{
    if (running)
        m_animation.start();
    else
        m_animation.stop();
}

void TScanStartWindow::nextFrame()
{
    const TThemeImageList& frames = ThemeValues().ilProgressCell;
    if (frames.Count() == 0)
        return;
    m_progress->setPixmap(QPixmap::fromImage(frames.Image(m_frame % frames.Count())));
    ++m_frame;
}

TScanStartDisplay::TScanStartDisplay(QWidget* owner)
    : m_window(new TScanStartWindow(owner))
    , m_owner(owner)
{
}

TScanStartDisplay::~TScanStartDisplay()
{
    if (m_window)
        m_window->deleteLater();
}

void TScanStartDisplay::Bind(TfPrepareGroopPool& identification)
{
    QObject::connect(m_window->CancelButton(), &QPushButton::clicked, m_window,
                     [&identification] { identification.bCancelClick(); });
    QObject::connect(m_window->PauseButton(), &QPushButton::clicked, m_window,
                     [&identification] { identification.bPauseClick(); });
    QObject::connect(m_window->ScanButton(), &QPushButton::clicked, m_window,
                     [&identification] { identification.bScanClick(); });
}

void TScanStartDisplay::SetCaption(const QString& text)
{
    if (m_window)
        m_window->setWindowTitle(text);
}

int32_t TScanStartDisplay::MaxChars() const
{
    return m_window ? m_window->MaxChars() : 0;
}

void TScanStartDisplay::ShowCounters(const QString& filesFound, const QString& filesKept)
{
    if (!m_window)
        return;
    m_window->NumFilesValue()->setText(filesFound);
    m_window->NumItemsValue()->setText(filesKept);
}

void TScanStartDisplay::ShowFileInProgress(const QString& text)
{
    if (m_window)
        m_window->FileInProgress()->setText(text);
}

void TScanStartDisplay::SetPauseText(const QString& text)
{
    if (m_window)
        m_window->PauseButton()->setText(text);
}

void TScanStartDisplay::DisableButtons()
{
    if (!m_window)
        return;
    for (QPushButton* each : {m_window->CancelButton(), m_window->PauseButton(), m_window->ScanButton()})
        each->setEnabled(false);
}

void TScanStartDisplay::SetAnimationRunning(bool running)
{
    if (m_window)
        m_window->SetAnimationRunning(running);
}

void TScanStartDisplay::Show()
{
    if (!m_window)
        return;
    // Centred on the main window, which keeps its place and its focus.
    if (m_owner) {
        const QRect owner = m_owner->frameGeometry();
        m_window->move(owner.center() - QPoint(m_window->width() / 2, m_window->height() / 2));
    }
    m_window->setAttribute(Qt::WA_ShowWithoutActivating);
    m_window->show();
}

void TScanStartDisplay::Close()
{
    if (!m_window)
        return;
    m_window->SetAnimationRunning(false);
    m_window->hide();
}
