#include "foundation/LibclassPlayer.h"

TMediaPlayerEx* gMediaPlayer = nullptr;

int PlayMediaFile(const QString& path, const QString& tag)
{
    if (gMediaPlayer == nullptr)
        return 1;
    try {
        gMediaPlayer->Tag = tag;
        gMediaPlayer->FileName = path;
        gMediaPlayer->Open();
        gMediaPlayer->Play();
        return 0;
    } catch (...) {
        // The sound is optional: a player that cannot play it is no failure
        // of the caller's.
        return 1;
    }
}

void StopMediaPlayer()
{
    if (gMediaPlayer == nullptr)
        return;
    gMediaPlayer->Stop();
    gMediaPlayer->Close();
}

bool IsMediaPlaying()
{
    return gMediaPlayer != nullptr && gMediaPlayer->Mode() == mpPlaying;
}
