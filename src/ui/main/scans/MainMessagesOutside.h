#pragma once

#include "platform/KeepAwake.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class TDiskView;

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
    virtual void StatNewZtvInstall(bool forced) = 0;
    // Asks the system to stay awake while scans run; released once none runs.
    virtual void KeepAwake() = 0;
    virtual void ReleaseKeepAwake() = 0;
};

class TfMain;

// The program's own: the launcher's progress shown, the countdown opened,
// the system really kept awake, the sound played, the tips shown, the
// process's network discovery asked, and the web service asked through
// MainWebService().
class TMainOutsideProgram : public TMainOutside {
public:
    // `form`: the main window the progress and the countdown belong to;
    // without one they show nothing. `locationView` answers the window's
    // location view, null before it is made and after it is gone.
    explicit TMainOutsideProgram(TfMain* form = nullptr, std::function<TDiskView*()> locationView = {})
        : m_form(form)
        , m_locationView(std::move(locationView))
    {
    }

    void SetTaskbarProgress(int32_t percent) override;
    void ShowSleepCountdown(const QString& text) override;
    void PlayEndSound() override;
    // Counts the kind's occasion while the main window's show-hints box is
    // ticked, and shows the tip when its counter comes round.
    void ShowTipOfKind(int32_t kind) override;
    std::optional<int64_t> MsSinceDiscoveryEnded() const override;
    bool IsDiscoveryRunning() const override;
    void StartDiscovery() override;
    void AbortDiscovery() override;
    void CheckNewVersion(bool forced) override;
    void StatNewZtvInstall(bool forced) override;
    void RefreshNetworkNode() override;
    void KeepAwake() override;
    void ReleaseKeepAwake() override;

private:
    TDiskView* LocationView() const { return m_locationView ? m_locationView() : nullptr; }

    TfMain* m_form;
    std::function<TDiskView*()> m_locationView;
    platform::KeepAwake m_keepAwake;
};
