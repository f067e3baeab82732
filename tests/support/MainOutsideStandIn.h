#pragma once

// A recording stand-in for what the main window reaches beyond itself.

#include "ui/main/scans/MainMessagesOutside.h"

#include <QString>
#include <QStringList>

// Records every call the window makes beyond itself, one line each
// ("SetTaskbarProgress(100)"), and answers the discovery's questions from
// its fields.
class TMainOutsideStandIn : public TMainOutside {
public:
    void SetTaskbarProgress(int32_t percent) override
    {
        Calls << QStringLiteral("SetTaskbarProgress(%1)").arg(percent);
    }
    void ShowSleepCountdown(const QString& text) override
    {
        Calls << QStringLiteral("ShowSleepCountdown(%1)").arg(text);
    }
    void PlayEndSound() override { Calls << QStringLiteral("PlayEndSound"); }
    void ShowTipOfKind(int32_t kind) override { Calls << QStringLiteral("ShowTipOfKind(%1)").arg(kind); }
    std::optional<int64_t> MsSinceDiscoveryEnded() const override { return SinceDiscovery; }
    bool IsDiscoveryRunning() const override { return DiscoveryRunning; }
    void StartDiscovery() override { Calls << QStringLiteral("StartDiscovery"); }
    void AbortDiscovery() override { Calls << QStringLiteral("AbortDiscovery"); }
    void CheckNewVersion(bool forced) override
    {
        Calls << QStringLiteral("CheckNewVersion(%1)").arg(forced ? 1 : 0);
    }
    void StatNewZtvInstall(bool forced) override
    {
        Calls << QStringLiteral("StatNewZtvInstall(%1)").arg(forced ? 1 : 0);
    }
    void RefreshNetworkNode() override { Calls << QStringLiteral("RefreshNetworkNode"); }
    void KeepAwake() override { Calls << QStringLiteral("KeepAwake"); }
    void ReleaseKeepAwake() override { Calls << QStringLiteral("ReleaseKeepAwake"); }

    QStringList Calls;
    std::optional<int64_t> SinceDiscovery;
    bool DiscoveryRunning = false;
};
