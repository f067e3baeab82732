#pragma once

// A temporary home whose name is any bytes (one that is no UTF-8, say): HOME,
// the XDG folders and TMPDIR point below the folder `homeName` inside a
// TempHome, so that every folder derived from the home carries that name.
// Everything goes, and the environment comes back, with the TempHome.

#include "platform/FileNames.h"
#include "support/TempHome.h"

#include <QByteArray>
#include <QString>

#include <cstdlib>
#include <sys/stat.h>

namespace zt::test {

class ByteNamedTempHome {
public:
    explicit ByteNamedTempHome(const QByteArray& homeName) : home_(base_.bytes() + '/' + homeName)
    {
        for (const char* folder : {"", "/tmp", "/run"})
            ::mkdir((home_ + folder).constData(), 0700);
        ::setenv("HOME", home_.constData(), 1);
        ::setenv("XDG_RUNTIME_DIR", (home_ + "/run").constData(), 1);
        ::setenv("TMPDIR", (home_ + "/tmp").constData(), 1);
    }

    // The home as the program's name codec gives it, and its bytes.
    QString path() const { return platform::nameFromBytes(home_); }
    QByteArray bytes() const { return home_; }

private:
    TempHome base_;
    QByteArray home_;
};

} // namespace zt::test
