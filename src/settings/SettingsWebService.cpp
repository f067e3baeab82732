/*
 * Turns the Enable and Misc settings into answers for the HTTP code: whether to send at all, how
 * much crash detail leaves the machine, which address to use and which proxy. The crash answers
 * chain together: AS2S at 0 makes CrashEventDetail None, and any detail other than Full, None
 * included, makes ThreadCrashTextToSend cut the text down to an extension.
 */
#include "settings/SettingsWebService.h"

#include "foundation/Logs.h"
#include "settings/Settings.h"

bool HttpSendAllowed()
{
    if (ReadSetting(Settings.S2S) != 0)
        return true;
    ZT_LOG_AT(QStringLiteral("Http"), QStringLiteral("GetHTTP"), QStringLiteral("Http Send blocked for debugging!"),
              LOG_WARNING);
    return false;
}

bool AutomaticServiceContactOn()
{
    return ReadSetting(Settings.AS2S) != 0;
}

TCrashDetail CrashEventDetail()
{
    const int32_t detail = ReadSetting(Settings.SC2S);
    if (!AutomaticServiceContactOn() || detail == 0)
        return TCrashDetail::None;
    return detail == 1 ? TCrashDetail::Full : TCrashDetail::Reduced;
}

QString ThreadCrashTextToSend(const QString& crashText)
{
    if (CrashEventDetail() == TCrashDetail::Full)
        return crashText;
    const QString path = crashText.left(crashText.indexOf(QLatin1Char('\t')));
    const qsizetype separator = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype point = path.lastIndexOf(QLatin1Char('.'));
    // With no tab, left(-1) keeps the whole text. A dot before the last slash, as in
    // "pics.v2/photo", yields "" rather than a folder's suffix.
    return point > separator ? path.mid(point) : QString();
}

int32_t WebServiceAddressIndex()
{
    const int32_t choice = ReadSetting(Settings.EAPIHH);
    return choice == 1 ? 1 : 2;
}

std::optional<TProxySettings> ProxyInUse()
{
    if (ReadSetting(Settings.ProxyON) == 0)
        return std::nullopt;
    return TProxySettings{Settings.ProxyHost.get(), ReadSetting(Settings.ProxyPort), Settings.ProxyUsername.get(),
                          Settings.ProxyPassword.get()};
}
