#pragma once

// Stand-ins for what an identical-files scan needs from outside the engine,
// shared by the tests and the benchmarks that run whole scans headless.

#include "engine/PrepareGroupPool.h"
#include "engine/ScanMakers.h"
#include "model/ScanGroup.h"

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
