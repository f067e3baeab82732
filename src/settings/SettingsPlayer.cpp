/*
 * Frames become ms before the IPCMD test: 44100 frames at 44100 Hz give 1000. Cache sizes are
 * compared with IPCS.
 */
#include "settings/SettingsPlayer.h"

#include "settings/Settings.h"

bool PlayerWantsMoreAudio(int64_t frames, int32_t sampleRate)
{
    if (sampleRate < 1)
        return false;
    return frames * 1000 / sampleRate < ReadSetting(Settings.IPCMD);
}

bool PlayerCacheFileTooLarge(int64_t size)
{
    return size > int64_t(ReadSetting(Settings.IPCS));
}
