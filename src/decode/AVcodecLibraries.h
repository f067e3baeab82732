#pragma once

#include <QString>

#include <cstdint>

namespace platform {
class FfmpegLoader;
}

// The FFmpeg libraries: found by soname among the system's libraries at
// start-up, bound by name into the process-wide table (platform/
// FfmpegLibraries.h), and unloaded when the main window goes.

QString GetAvcodecDllName();    // "libavcodec.so.59"
QString GetAvformatDllName();   // "libavformat.so.59"
QString GetAvutilDllName();     // "libavutil.so.57"
QString GetSwresampleDllName(); // "libswresample.so.4"
QString GetSwscaleDllName();    // "libswscale.so.6"

// Loads the libraries that are not loaded yet and binds every entry point;
// a library that fails is logged and the rest are still tried. False on
// success, true when a library did not load, a required name is missing or
// a major version is not the headers'.
bool LoadRessources(platform::FfmpegLoader& loader);
bool LoadRessources();

// The start-up's check: 0 when the libraries are loaded and bound, 2 when
// they fail to load or bind (1, a failed installation, cannot happen: the
// system provides them). On success the log names each library with its
// version and FFmpeg's own messages go to the log at Verbose; on failure
// one Error record says what failed, which Debian packages provide it and
// that similar media cannot be searched, the libraries that did load are
// unloaded again, and the media state (AVcodecMediaState.h) is off with
// that text. The program goes on without media either way.
int32_t InstallAndLoadLib(platform::FfmpegLoader& loader);
int32_t InstallAndLoadLib();

// Unloads the libraries; nothing may call FFmpeg afterwards.
void FreeRessources();

// The loaded test of the wrapper: all five libraries are loaded.
bool IsAVcodecLoaded();
