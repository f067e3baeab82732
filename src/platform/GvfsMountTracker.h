#pragma once

// The gvfs mount tracker of the session bus (service org.gtk.vfs.Daemon),
// asked for the mounts the file manager shows and the names it shows them
// by. The tracker is never started for the asking, and one that does not
// answer within half a second is given up: without a session bus or a
// running tracker there are simply no tracked mounts.

#include <QString>

#include <vector>

namespace platform {

struct GvfsTrackedMount {
    // The name the file manager shows.
    QString DisplayName;
    // The mount's folder in the gvfs folder ("mtp:host=…"); "" when the
    // tracker gives none.
    QString FolderName;
    // The mount spec's type= and host= values.
    QString Type;
    QString Host;
};

// The mounts the tracker shows users; empty when it could not be asked or
// its answer was not the one expected.
std::vector<GvfsTrackedMount> gvfsTrackedMounts();

} // namespace platform
