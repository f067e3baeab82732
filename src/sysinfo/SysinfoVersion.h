#pragma once

#include <QString>

#include <atomic>
#include <cstdint>

// Which system runs. The program compares its version code with 4096
// ("Windows 10 or later"); every branch behind that test holds on Linux, so
// the code is always 4096.

constexpr int32_t kOSVersionCodeWindows10 = 4096;

// The version code; start-up stores it in OSVersionCode.
int32_t GetOSVersionCode();

// The version code of the run, for every thread to compare with 4096.
extern std::atomic<int32_t> OSVersionCode;

// The kernel's release as one number, (major << 16) + (minor << 8) + patch
// with the patch at most 255, as the kernel numbers its own versions
// ("6.1.0-18-amd64" gives 393472); 0 when it cannot be read.
int32_t GetWindowsBuildNumber();

// 64 on a 64-bit system, 32 on a 32-bit one, 0 when it cannot be told.
int32_t GetWindowsBits();

// The name of the distribution (PRETTY_NAME of os-release, "Debian GNU/Linux
// 12 (bookworm)"), else its NAME, else "Linux".
QString GetOSVersionName();

// The edition of the distribution (VARIANT of os-release, "Workstation
// Edition"); empty when it names none.
QString GetOSEditionText();

// The kernel's release as uname -r writes it ("6.1.0-18-amd64"); empty when
// it cannot be read.
QString GetOSBuildText();
