#include "app/NewVersionWindow.h"

#include "app/HttpWire.h"
#include "app/LibSpec.h"
#include "app/WebDialogLooks.h"
#include "foundation/LibGenPathTexts.h"
#include "settings/Lang.h"

#include <QApplication>
#include <QDesktopServices>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace {

const QString kProduct = QStringLiteral("Zentrovo");

TfNewVersion::TOpener& opener()
{
    static TfNewVersion::TOpener open = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return open;
}

// Both texts are escaped: an address or a text with "<" stays what it is.
QString anchor(const QString& address, const QString& text)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), text.toHtmlEscaped());
}

QLabel* linkLabel(QWidget* parent, const char* name, TfNewVersion* form)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setMargin(10);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    label->setOpenExternalLinks(false);
    QObject::connect(label, &QLabel::linkActivated, form, [form](const QString& link) { form->llURLLinkClick(link); });
    return label;
}

} // namespace

void TfNewVersion::SetOpener(TOpener opener)
{
    ::opener() = opener ? std::move(opener) : [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

TfNewVersion::TfNewVersion(QWidget* owner, const QString& version)
    : QDialog(owner)
    , m_version(version)
{
    setObjectName(QStringLiteral("fNewVersion"));
    setModal(true);
    setFixedSize(558, 265);
    pTop = new QWidget(this);
    pTop->setObjectName(QStringLiteral("pTop"));
    pTop->setAutoFillBackground(true);
    pTop->setGeometry(0, 0, 558, 193);
    ApplyWebDialogLooks(this, pTop);

    imLogo = new QLabel(pTop);
    imLogo->setObjectName(QStringLiteral("imLogo"));
    imLogo->setGeometry(9, 9, 96, 96);
    imLogo->setPixmap(QApplication::windowIcon().pixmap(96, 96));

    lNewVersion = new QLabel(pTop);
    lNewVersion->setObjectName(QStringLiteral("lNewVersion"));
    // The version comes from the network: never markup.
    lNewVersion->setTextFormat(Qt::PlainText);
    lNewVersion->setAlignment(Qt::AlignCenter);
    lNewVersion->setWordWrap(true);
    lNewVersion->setGeometry(120, 51, 298, 54);
    lNewVersion->setText(GetLangText2(12152, kProduct, version));

    const QString download =
        anchor(JoinWithSlash(GetWebSiteUrl(false, false), GetLangText(51)), GetLangText(12164));
    llURL = linkLabel(pTop, "llURL", this);
    llURL->setGeometry(16, 130, 546 - 16, 34);
    llURL->setText(GetLangText2(12158, download, kProduct));

    llReleaseNote = linkLabel(pTop, "llReleaseNote", this);
    llReleaseNote->setGeometry(16, 160, 546 - 16, 34);
    llReleaseNote->setText(anchor(JoinWithSlash(GetWebSiteUrl(false, false),
                                                QString::fromLatin1(HttpWire::kReleaseNotePage)),
                                  GetLangText(61600)));

    setWindowTitle(GetLangText1(12150, kProduct));
    bOk = new QPushButton(GetLangText(123), this);
    bOk->setObjectName(QStringLiteral("bOk"));
    bOk->setGeometry(240, 216, 97, 33);
    bOk->setDefault(true);
    connect(bOk, &QPushButton::clicked, this, [this] { done(8); });
}

void TfNewVersion::llURLLinkClick(const QString& link)
{
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")))
        ::opener()(url);
}

void ShowNewVersion(QWidget* owner, const QString& version)
{
    TfNewVersion form(owner, version);
    form.exec();
}
