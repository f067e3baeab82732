#pragma once

// Stand-ins for what an identical-files scan needs from outside the engine,
// shared by the tests and the benchmarks that run whole scans headless.

#include "engine/PrepareGroupPool.h"
#include "engine/ScanEnd.h"
#include "engine/ScanList.h"
#include "engine/ScanMakers.h"
#include "engine/ScanViews.h"
#include "model/ScanGroup.h"
#include "platform/Messages.h"

#include <memory>

namespace enginedoubles {

// A pool that never has anything to compare: the similar-media pools of an
// identical-files scan.
class IdlePool : public TGroupPool {
public:
    using TGroupPool::TGroupPool;
    void StartScan() override {}
    void Stop() override {}
    bool Pause() override { return false; }
    bool Resume() override { return false; }
};

// The engine's own exact pools and duplicate-folders finder, idle media pools.
class EngineMakers : public TExactScanMakers {
public:
    std::unique_ptr<TGroupPool> MakeMediaPool(TScan& scan, int8_t kind) override
    {
        return std::make_unique<IdlePool>(scan, kind);
    }
};

// A main window without a screen: everything but its message window does
// nothing.
class QuietMainWindow : public TPrepareGroupPoolMainWindow {
public:
    bool IsMediaPlaying() const override { return false; }
    void StopMediaPlayer() override {}
    bool IsShowHintChecked() const override { return false; }
    int32_t LeftRefWidth() const override { return 0; }
    void ShowStartPage() override {}
    void ShowResultsPage() override {}
    void SetScanRunningState(TScan&) override {}
    void SetBusyCursor(bool) override {}
    QRect Bounds() const override { return {}; }
    void SendThreadCrashEventToServer(const QString&) override {}
    bool IsCloseAccepted() const override { return false; }
    void KeepSystemAwakeTick(bool) override {}
};

// Does as the real main window for a headless scan: drops the identification
// window when it reports, and completes the scan's status requests.
class ScanningMainWindow : public QuietMainWindow {
public:
    platform::WindowHandle Handle() const override { return target_.handle(); }

    ScanList* List = nullptr;
    int32_t Outcome = -1;
    int32_t Ends = 0;

private:
    platform::MessageTarget target_{[this](uint32_t message, uintptr_t wParam, intptr_t lParam,
                                           std::unique_ptr<platform::MessagePayload>) {
        if (message == WM_PrepareResult) {
            List->RemoveForm(reinterpret_cast<TIdentificationWindow*>(wParam));
            Outcome = int32_t(lParam);
        } else if (message == WM_ScanChangeStatus) {
            OnChangeStatus(*reinterpret_cast<TScan*>(wParam), int32_t(lParam));
            Ends += lParam == ssEnding ? 1 : 0;
        }
    }};
};

// An identification window nobody looks at.
class NullDisplay : public TPrepareGroupPoolDisplay {
public:
    void SetCaption(const QString&) override {}
    int32_t MaxChars() const override { return 80; }
    void ShowCounters(const QString&, const QString&) override {}
    void ShowFileInProgress(const QString&) override {}
    void SetPauseText(const QString&) override {}
    void DisableButtons() override {}
    void SetAnimationRunning(bool) override {}
    void Show() override {}
    void Close() override {}
};

} // namespace enginedoubles
