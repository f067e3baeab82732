#pragma once

#include "platform/KeepAwake.h"

#include <QString>

#include <cstdint>
#include <optional>

// What the main window's scan notifications reach beyond the window: the
// taskbar's progress, the sleep countdown, the end-of-scan sound, the tips,
// the network discovery and the system's keep-awake.
class TMainOutside {
public:
    virtual ~TMainOutside() = default;

    virtual void SetTaskbarProgress(int32_t percent) = 0;
    // Opens the countdown window that puts the system to sleep at its end.
    virtual void ShowSleepCountdown(const QString& text) = 0;
    // The end-of-scan sound, played once.
    virtual void PlayEndSound() = 0;
    virtual void ShowTipOfKind(int32_t kind) = 0;
    // The network discovery: milliseconds since the last one ended (none
    // before any has), whether one runs, starting one the user did not ask
    // for, and the Network node refreshed once one has ended.
    virtual std::optional<int64_t> MsSinceDiscoveryEnded() const = 0;
    virtual bool IsDiscoveryRunning() const = 0;
    virtual void StartDiscovery() = 0;
    // Stops a running discovery and lets none start again: the window closes.
    virtual void AbortDiscovery() = 0;
    virtual void RefreshNetworkNode() = 0;
    // The first activation's contacts with the web service: the new-version
    // check and the install statistics. Neither may wait on a dialog in an
    // unattended run.
    virtual void CheckNewVersion(bool forced) = 0;
    virtual void StatNewZtvInstall(int32_t first, int32_t second) = 0;
    // Asks the system to stay awake while scans run; released once none runs.
    virtual void KeepAwake() = 0;
    virtual void ReleaseKeepAwake() = 0;
};

class TfMain;

// The program's own: the launcher's progress shown, the countdown opened,
// the system really kept awake and the sound played. The tips, the network
// discovery and the web service are not available yet: their calls do
// nothing and keep nothing, and no discovery ever ran.
class TMainOutsideProgram : public TMainOutside {
public:
    explicit TMainOutsideProgram(TfMain& form)
        : m_form(form)
    {
    }

    void SetTaskbarProgress(int32_t percent) override;
    void ShowSleepCountdown(const QString& text) override;
    void PlayEndSound() override;
    void ShowTipOfKind(int32_t) override {}
    std::optional<int64_t> MsSinceDiscoveryEnded() const override { return std::nullopt; }
    bool IsDiscoveryRunning() const override { return false; }
    void StartDiscovery() override {}
    void AbortDiscovery() override {}
    void CheckNewVersion(bool) override {}
    void StatNewZtvInstall(int32_t, int32_t) override {}
    void RefreshNetworkNode() override {}
    void KeepAwake() override;
    void ReleaseKeepAwake() override;

private:
    TfMain& m_form;
    platform::KeepAwake m_keepAwake;
};
