#include "app/Proxy.h"

#include "app/WebDialogLooks.h"
#include "engine/ScanViews.h"
#include "settings/Lang.h"
#include "settings/Settings.h"
#include "ui/look/MsgDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace {

constexpr int32_t kEditLeft = 128;

QLineEdit* labeledEdit(QWidget* parent, const char* name, int32_t labelText, int32_t top, int32_t width)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(kEditLeft, top, width, 21);
    auto* label = new QLabel(GetLangText(labelText), parent);
    label->setObjectName(QLatin1String(name) + QStringLiteral("Label"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setGeometry(8, top, kEditLeft - 14, 21);
    label->setBuddy(edit);
    return edit;
}

} // namespace

std::optional<int32_t> ProxyPortOf(const QString& text)
{
    bool ok = false;
    const int32_t port = text.toInt(&ok, 10);
    if (!ok || port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

TfProxy::TfProxy(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("fProxy"));
    setModal(true);
    setFixedSize(416, 264);
    pTop = new QWidget(this);
    pTop->setObjectName(QStringLiteral("pTop"));
    pTop->setAutoFillBackground(true);
    pTop->setGeometry(0, 0, 416, 196);
    ApplyWebDialogLooks(this, pTop);

    cbUseProxy = new QCheckBox(GetLangText(11860), pTop);
    cbUseProxy->setObjectName(QStringLiteral("cbUseProxy"));
    cbUseProxy->setGeometry(24, 16, 289, 17);
    leHost = labeledEdit(pTop, "leHost", 11862, 44, 217);
    lePort = labeledEdit(pTop, "lePort", 11864, 80, 57);
    lePort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), lePort));
    leUsername = labeledEdit(pTop, "leUsername", 11866, 116, 217);
    lePassword = labeledEdit(pTop, "lePassword", 11868, 152, 217);
    lePassword->setEchoMode(QLineEdit::Normal);

    bOk = new QPushButton(GetLangText(123), this);
    bOk->setObjectName(QStringLiteral("bOk"));
    bOk->setGeometry(48, 216, 105, 33);
    bOk->setDefault(true);
    bCancel = new QPushButton(GetLangText(124), this);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    bCancel->setGeometry(248, 216, 105, 33);
    setWindowTitle(GetLangText(11851));

    QWidget::setTabOrder(cbUseProxy, leHost);
    QWidget::setTabOrder(leHost, lePort);
    QWidget::setTabOrder(lePort, leUsername);
    QWidget::setTabOrder(leUsername, lePassword);
    QWidget::setTabOrder(lePassword, bOk);
    QWidget::setTabOrder(bOk, bCancel);

    cbUseProxy->setChecked(Settings.ProxyON.load(std::memory_order_relaxed) != 0);
    leHost->setText(Settings.ProxyHost.get());
    // A stored port that no proxy can have shows as none, to be typed anew.
    const int32_t storedPort = Settings.ProxyPort.load(std::memory_order_relaxed);
    lePort->setText(ProxyPortOf(QString::number(storedPort)) ? QString::number(storedPort) : QString());
    leUsername->setText(Settings.ProxyUsername.get());
    lePassword->setText(Settings.ProxyPassword.get());
    cbUseProxyClick();

    connect(cbUseProxy, &QCheckBox::clicked, this, [this] { cbUseProxyClick(); });
    connect(bOk, &QPushButton::clicked, this, [this] { bOkClick(); });
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfProxy::cbUseProxyClick()
{
    const bool on = cbUseProxy->isChecked();
    for (QLineEdit* edit : {leHost, lePort, leUsername, lePassword})
        edit->setEnabled(on);
}

void TfProxy::bOkClick()
{
    const std::optional<int32_t> port = ProxyPortOf(lePort->text());
    // The port box is disabled while no proxy is used: it cannot block OK.
    if (!port && cbUseProxy->isChecked()) {
        ShowMsgDlg(GetMessageText(61601, {GetLangText(11864)}), kMsgDlgWarning);
        lePort->setFocus();
        return;
    }
    Settings.ProxyON.store(cbUseProxy->isChecked() ? 1 : 0, std::memory_order_relaxed);
    Settings.ProxyHost.set(leHost->text());
    if (port)
        Settings.ProxyPort.store(*port, std::memory_order_relaxed);
    Settings.ProxyUsername.set(leUsername->text());
    Settings.ProxyPassword.set(lePassword->text());
    done(1);
}

void ShowProxyDialog(QWidget* owner)
{
    TfProxy form(owner);
    form.exec();
}
