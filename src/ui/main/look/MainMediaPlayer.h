#pragma once

#include "foundation/LibclassPlayer.h"
#include "ui/main/lifecycle/MainCreateHooks.h"

#include <memory>

class QMediaPlayer;

// The main window's hidden player, published in gMediaPlayer while it
// lives. A machine without an audio device plays nothing and reports no
// error: the player only ever changes its state.
class TMainMediaPlayer final : public TMainOwned, public TMediaPlayerEx {
public:
    TMainMediaPlayer();
    ~TMainMediaPlayer() override;

    void Open() override;
    void Play() override;
    void Stop() override;
    void Close() override;
    TMPModes Mode() const override;

private:
    std::unique_ptr<QMediaPlayer> m_player; // with its audio output
};

std::unique_ptr<TMainOwned> MakeMainMediaPlayer(TfMain& form);
