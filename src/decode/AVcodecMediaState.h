#pragma once

#include <QString>

// Whether this run can decode media: set once by the start-up's FFmpeg
// check, read by the scan start, the windows and the similar-media pools
// from any thread. Off until the check has passed.
bool IsMediaSearchOn();

// Why media is off, for the user: which libraries failed, the Debian
// packages that provide them, and that similar images, videos and audio
// cannot be searched. Empty while media is on.
QString MediaOffText();

// Set by InstallAndLoadLib; an empty text turns media on.
void SetMediaState(bool on, const QString& offText);
