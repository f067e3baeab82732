#pragma once

#include <QString>

#include <cstdint>

// The system's description for the log and the support texts.

// The Windows name of a version code ("Windows 10" for 4096, "Windows ???"
// for a code without one), followed by " (Server)" with the server flag.
QString WindowsVersionName(int32_t versionCode, bool server);

// "<name>|<build>|<edition>|<service pack>|<bits> bits": the distribution's
// name, the kernel's release, the distribution's edition, the service pack
// (Linux has none, so it stays empty) and the system's bit width. A value that
// cannot be read leaves its field empty (0 for the bits); the four "|" are
// always there.
void GetWindowsEditionText(QString& text);

// When the system was installed, in seconds since 1970 (UTC): the birth time
// of the root folder. `text`, when given, gets its UTC date as "yyyy/mm/dd".
// 0 and an empty text when the file system keeps no birth time.
int64_t GetWindowsInstallDate(QString* text = nullptr);

// Always true; the cache database stores it as a flag of its header.
bool SysInfoAlwaysTrue();
