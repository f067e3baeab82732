#pragma once

#include "foundation/LibclassPlayer.h"

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace zt::test {

// A player that only records what it is asked to do, in order, and can be
// told to fail at one step. It publishes itself as the shared player while it
// lives.
class RecordingMediaPlayer : public TMediaPlayerEx {
public:
    RecordingMediaPlayer() { gMediaPlayer = this; }
    ~RecordingMediaPlayer() override { gMediaPlayer = nullptr; }

    void Open() override { step("Open " + FileName); }
    void Play() override
    {
        step("Play");
        mode = mpPlaying;
    }
    void Stop() override
    {
        step("Stop");
        mode = mpStopped;
    }
    void Close() override
    {
        step("Close");
        mode = mpNotReady;
    }
    TMPModes Mode() const override { return mode; }

    QStringList calls;
    QString failAt; // the step that throws, by its first word
    TMPModes mode = mpNotReady;

private:
    void step(const QString& call)
    {
        calls.append(call);
        if (!failAt.isEmpty() && call.startsWith(failAt))
            throw std::runtime_error("device not ready");
    }
};

} // namespace zt::test
