#include "app/LibSpec.h"

#include "foundation/LibGenPathTexts.h"
#include "settings/Lang.h"
#include "settings/SettingsWebService.h"

// The addresses are build-time values; a build that names none points at a
// host that never resolves.
#ifndef ZENTROVO_WEB_SITE
#error "ZENTROVO_WEB_SITE comes from the build"
#endif

namespace {

QString withTag(QString url, bool tag)
{
    if (tag)
        url += QStringLiteral("?ot=ztv");
    return url;
}

} // namespace

QString GetWebServiceBaseUrl()
{
    if (WebServiceAddressIndex() == 1)
        return QStringLiteral(ZENTROVO_WEB_SERVICE_1);
    return QStringLiteral(ZENTROVO_WEB_SERVICE_2);
}

QString GetWebSiteUrl(bool withPage, bool tag)
{
    QString url = QStringLiteral(ZENTROVO_WEB_SITE);
    if (withPage)
        url = JoinWithSlash(url, GetLangText(50));
    return withTag(url, tag);
}

QString GetHelpPageUrl(bool tag)
{
    return withTag(JoinWithSlash(QStringLiteral(ZENTROVO_WEB_SITE), GetLangText(53)), tag);
}

QString GetVideoPageUrl(const QString& address)
{
    if (address.isEmpty() || address.contains(QStringLiteral("://")))
        return address;
    return JoinWithSlash(QStringLiteral(ZENTROVO_WEB_SITE), address);
}

QString GetHowToPageUrl(bool tag)
{
    return withTag(JoinWithSlash(QStringLiteral(ZENTROVO_WEB_SITE), GetLangText(54)), tag);
}
