#include "app/NewVersion.h"

#include "app/Http.h"
#include "app/HttpWire.h"
#include "foundation/Logs.h"
#include "settings/Settings.h"
#include "settings/SettingsUpdateCheck.h"
#include "settings/StepLog.h"

namespace {

const QString kModule = QStringLiteral("Main");

// Whether this check asks the service at all.
bool due(bool forced, const TNewVersionHost& host)
{
    if (forced)
        return true;
    if (!AutomaticUpdateCheckAllowed() || !host.CheckBoxOn())
        return false;
    return UpdateCheckDue(host.NowUtcSeconds());
}

THttpExchange versionExchange()
{
    return THttpExchange{QString::fromLatin1(HttpWire::kVersionPath),
                         QByteArray(),
                         false,
                         {},
                         {QString::fromLatin1(HttpWire::kFlagTag), QString::fromLatin1(HttpWire::kVersionTag)},
                         {}};
}

// What the answer says, on the thread that may show it.
void takeAnswer(const THttpAnswer& answer, const TNewVersionHost& host)
{
    if (answer.Result != HttpAnswered || answer.Values.value(0) == QLatin1String("0"))
        return;
    const QString version = answer.Values.value(1);
    if (host.Unattended()) {
        if (AnnouncedVersionIsNew(version))
            ZT_LOG_AT(kModule, QStringLiteral("CheckNewVersion"), QStringLiteral("A new version is available"),
                      LOG_INFO, version);
        return;
    }
    if (TakeAnnouncedVersion(version))
        host.ShowNewVersion(version);
}

// Whether to ask, marking the check before the request: a failed check
// waits its five days too.
bool begin(bool forced, const TNewVersionHost& host)
{
    if (!due(forced, host))
        return false;
    MarkUpdateCheck(host.NowUtcSeconds());
    return true;
}

} // namespace

void CheckNewVersion(THttpRequest& client, bool forced, const TNewVersionHost& host)
{
    TLogStep step(kModule, __LINE__, QStringLiteral("CheckNewVersion"));
    if (begin(forced, host))
        takeAnswer(client.Exchange(versionExchange()), host);
}

void CheckNewVersionLater(THttpRequest& client, bool forced, const TNewVersionHost& host, TMainThreadPost post)
{
    TLogStep step(kModule, __LINE__, QStringLiteral("CheckNewVersion"));
    if (!begin(forced, host))
        return;
    client.Queue(versionExchange(), [host, post = std::move(post)](const THttpAnswer& answer) {
        if (answer.Result == HttpAnswered)
            post([host, answer] { takeAnswer(answer, host); });
    });
}
