#pragma once

#include <QByteArray>

// Qt looks for the runtime folder while the application object is made, and
// in a run without XDG_RUNTIME_DIR (cron, a service, env -i), or with one
// whose name is no UTF-8 (which Qt cannot spell), it says so on standard
// error and makes a folder of its own in the system temp. For that moment
// only, such a run names a private empty folder, removed again when the
// object ends: the variable is as it was once more before any of the
// program's own code looks at it, so its files stay where they were.
namespace platform {

class RuntimeFolderDuringStart {
public:
    // Does nothing when the variable names a folder in UTF-8.
    RuntimeFolderDuringStart();
    ~RuntimeFolderDuringStart();
    RuntimeFolderDuringStart(const RuntimeFolderDuringStart&) = delete;
    RuntimeFolderDuringStart& operator=(const RuntimeFolderDuringStart&) = delete;

private:
    QByteArray folder_;
    QByteArray saved_; // the variable's own value, when it had one
};

} // namespace platform
