#include "ui/look/SleepMode.h"

#include "foundation/Logs.h"
#include "foundation/widgets/LibGenControls.h"
#include "settings/Lang.h"
#include "ui/look/DesktopPictures.h"
#include "ui/look/MsgDlgRules.h"
#include "ui/look/Shutdown.h"
#include "ui/look/ThemeValues.h"
#include "ui/look/ThemesApply.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int32_t kSleepKind = 3;

} // namespace

TfSleepMode::TfSleepMode(QWidget* owner, const QString& message)
    : QDialog(owner, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_template(message)
{
    setObjectName(QStringLiteral("fSleepMode"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setFixedSize(kClientWidth, kClientHeight);

    pTop = MakeNamedControl<QWidget>(this, "pTop", {0, 0, kClientWidth, 89});
    iIcon = MakeNamedControl<QLabel>(pTop, "iIcon", {13, 13, 50, 50});
    iIcon->setPixmap(QPixmap::fromImage(MessagePicture(mkWarning, QSize(50, 50))));
    iIcon->setScaledContents(true);
    // Placed by its margins: 90 from the left, 20 from the top, 30 from
    // the right.
    lMessage = MakeNamedControl<QLabel>(pTop, "lMessage", {90, 20, kClientWidth - 90 - 30, 89 - 20});
    lMessage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lMessage->setWordWrap(true);
    lMessage->setTextFormat(Qt::PlainText);
    bCancel = MakeNamedControl<QPushButton>(this, "bCancel", {184, 105, 97, 33});
    bCancel->setAutoDefault(false);
    connect(bCancel, &QPushButton::clicked, this, &TfSleepMode::bCancelClick);
    tTimer = new QTimer(this);
    tTimer->setObjectName(QStringLiteral("tTimer"));
    tTimer->setInterval(1000);
    connect(tTimer, &QTimer::timeout, this, &TfSleepMode::tTimerTimer);

    const TThemeValues& theme = ThemeValues();
    if (!theme.DefaultFont.Name.isEmpty() && theme.DefaultFont.Size != 0)
        ThemeFont(this, theme.DefaultFont, tfAll, 1.0f);
    ZT_LOG(QStringLiteral("SleepMode"), LOG_INFO, QStringLiteral("ZTV will hibernate in %1 seconds").arg(kSeconds),
           -1);
    m_secondsLeft = kSeconds;
    SetBackgroundColour(pTop, ToQColor(theme.ColorMsgBoxTopBack));
    SetBackgroundColour(this, ToQColor(theme.ColorMsgBoxBottomBack));
    UpdateMessage();
    setWindowTitle(GetLangText(15004));
    bCancel->setText(GetLangText(124));

    if (owner) {
        const QRect frame = owner->window()->frameGeometry();
        move(frame.center() - QPoint(kClientWidth / 2, kClientHeight / 2));
    }
    tTimer->start();
}

void TfSleepMode::UpdateMessage()
{
    lMessage->setText(QString(m_template).replace(QStringLiteral("%0%"), QString::number(m_secondsLeft)));
}

void TfSleepMode::tTimerTimer()
{
    if (m_secondsLeft <= 0)
        return;
    --m_secondsLeft;
    if (m_secondsLeft != 0) {
        UpdateMessage();
        return;
    }
    tTimer->stop();
    PowerAction(kSleepKind);
    // Freed once the current event has been handled.
    close();
}

void TfSleepMode::bCancelClick()
{
    close();
}

void TfSleepMode::closeEvent(QCloseEvent* event)
{
    tTimer->stop();
    QDialog::closeEvent(event);
}
