/*
 * Decides from the settings when the viewer's picture cache must evict and what size a picture is
 * shown at. ViewerShownSize calls ViewerFitSize only while Resize is not 0.
 */
#include "settings/SettingsViewer.h"

#include "settings/Settings.h"

bool ViewerCacheMustDrop(uint32_t pictureCount, int64_t pixelSum)
{
    if (pictureCount == 0)
        return false;
    return pictureCount >= uint32_t(ReadSetting(Settings.CacheNumFilesMax))
           || pixelSum >= ReadSetting(Settings.CacheBytesMax) / 3;
}

QSize ViewerShownSize(const QSize& picture, const QSize& screen)
{
    if (ReadSetting(Settings.Resize) == 0)
        return picture;
    return ViewerFitSize(picture, screen);
}

QSize ViewerFitSize(const QSize& picture, const QSize& screen)
{
    if (screen.width() <= 0 || screen.height() <= 0)
        return picture;
    if (picture.width() <= screen.width() && picture.height() <= screen.height())
        return picture;
    const float rw = float(picture.width()) / float(screen.width());
    const float rh = float(picture.height()) / float(screen.height());
    // The side with the larger ratio takes the screen's length. Example: 2500x1001 on 1920x1080
    // gives rw 1.30 over rh 0.93, so the picture becomes 1920 wide and 768.77, truncated to 768,
    // tall.
    if (rw > rh)
        return {screen.width(), int(float(picture.height()) / rw)};
    return {int(float(picture.width()) / rh), screen.height()};
}
