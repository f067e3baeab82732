#pragma once

#include <QString>

namespace platform {

// The archive tool: `7zz` of Debian's 7zip package, found along the PATH.
// Empty when it is not installed.
QString archiveToolPath();

} // namespace platform
