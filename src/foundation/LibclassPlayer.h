#pragma once

#include <QString>

// The main window's one media player: it plays the end-of-scan sound and the
// results grid's audio previews. The main window makes it, publishes it in
// gMediaPlayer and takes it back before freeing it; everything here runs on
// the main thread, where the player lives.

// The player's states, in the order of the player's own mode numbers.
enum TMPModes { mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };

// What the helpers below need of the player. A step that fails throws.
class TMediaPlayerEx {
public:
    virtual ~TMediaPlayerEx() = default;

    // Opens FileName.
    virtual void Open() = 0;
    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void Close() = 0;
    virtual TMPModes Mode() const = 0;

    QString FileName;
    // What is playing: the results grid compares it with a clicked item to
    // choose between stopping that item's sound and playing another.
    QString Tag;
};

// Null while no main window owns a player: the helpers then play nothing.
extern TMediaPlayerEx* gMediaPlayer;

// Stores the tag, sets the file, opens and plays it: 0; 1 when there is no
// player or a step threw (the player stays as that step left it).
int PlayMediaFile(const QString& path, const QString& tag);
// Stop, then Close. Callers test IsMediaPlaying first.
void StopMediaPlayer();
bool IsMediaPlaying();
