#pragma once

#include <QByteArray>

namespace platform {

// The desktop's table of the user's folders ($XDG_CONFIG_HOME/user-dirs.dirs,
// at most its first 64 KiB); empty when there is none or it cannot be read.
QByteArray readUserDirsTable();

} // namespace platform
