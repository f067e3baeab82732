#include "ui/main/scans/MainScanStartWindow.h"

#include "foundation/Logs.h"
#include "settings/Lang.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesApply.h"
#include "ui/look/Themes.h"
#include "ui/look/ThemesPictures.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <utility>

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

// Calls back, as a later event of `context`, once the dialog it watches
// has been hidden (a question answered), or has gone.
class TDialogWatch final : public QObject {
public:
    enum class TEnd { Hidden, Gone };

    TDialogWatch(QWidget& dialog, TEnd end, QObject& context, std::function<void()> ended)
        : QObject(&dialog)
        , m_end(end)
        , m_context(&context)
        , m_ended(std::move(ended))
    {
        dialog.installEventFilter(this);
    }
    ~TDialogWatch() override { callBack(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_end == TEnd::Hidden && event->type() == QEvent::Hide)
            callBack();
        return QObject::eventFilter(watched, event);
    }

private:
    // Queued: a question leaves the modal stack only after its hide.
    void callBack()
    {
        if (m_context && m_ended)
            QMetaObject::invokeMethod(m_context, std::exchange(m_ended, {}), Qt::QueuedConnection);
    }

    const TEnd m_end;
    QPointer<QObject> m_context;
    std::function<void()> m_ended;
};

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

void TScanStartWindow::ShowWhenNoQuestionWaits(QWidget* centre)
{
    m_showWanted = true;
    m_centre = centre;
    // Kept on top, the window would cover a modal question that every
    // window then waits for, its own buttons included.
    if (QWidget* question = QApplication::activeModalWidget(); question != nullptr && question != this) {
        ZT_LOG_AT(QStringLiteral("PrepareGroupPool"), QStringLiteral("Show"),
                  QStringLiteral("The identification window waits for a question to be answered"), LOG_INFO,
                  question->windowTitle());
        new TDialogWatch(*question, TDialogWatch::TEnd::Hidden, *this, [this] {
            if (m_showWanted)
                ShowWhenNoQuestionWaits(m_centre);
        });
        return;
    }
    showNow();
}

void TScanStartWindow::showNow()
{
    // Centred on the main window, which keeps its place and its focus.
    if (m_centre) {
        const QRect centre = m_centre->frameGeometry();
        move(centre.center() - QPoint(width() / 2, height() / 2));
    }
    setAttribute(Qt::WA_ShowWithoutActivating);
    show();
}

void TScanStartWindow::HideForGood()
{
    m_showWanted = false;
    SetAnimationRunning(false);
    hide();
}

void TScanStartWindow::DeleteWhenItOwnsNoDialog()
{
    // A question asked while this window was the active one is its child,
    // and lives on its caller's stack until answered: it must not die with
    // the window when the identification ends meanwhile.
    if (auto* owned = findChild<QDialog*>(QString(), Qt::FindDirectChildrenOnly)) {
        new TDialogWatch(*owned, TDialogWatch::TEnd::Gone, *this, [this] { DeleteWhenItOwnsNoDialog(); });
        return;
    }
    deleteLater();
}

void TScanStartWindow::closeEvent(QCloseEvent* event)
{
    // Closed from the desktop (its title bar, a key), the window would leave
    // its search running unseen, with no Stop anywhere. The program's own
    // closes (Qt's end of the run closes every window) go through: refused,
    // they would keep the run from ending.
    if (event->spontaneous())
        event->ignore();
    else
        event->accept();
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
    if (m_window) {
        // The identification goes now; its window may stay a while.
        for (QPushButton* each : {m_window->CancelButton(), m_window->PauseButton(), m_window->ScanButton()})
            QObject::disconnect(each, nullptr, m_window, nullptr);
        m_window->HideForGood();
        m_window->DeleteWhenItOwnsNoDialog();
    }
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
    if (m_window)
        m_window->ShowWhenNoQuestionWaits(m_owner);
}

void TScanStartDisplay::Close()
{
    if (m_window)
        m_window->HideForGood();
}
