/*
 * Gives each test a private home folder. The constructor saves each variable in kVariables,
 * whether it was set or not, then points HOME, XDG_RUNTIME_DIR and TMPDIR into the temporary
 * folder and clears the other XDG variables. The destructor empties the folder and then restores
 * every saved variable.
 */
#include "support/TempHome.h"

#include <QDir>

#include <cstdlib>
#include <ftw.h>
#include <stdio.h>
#include <sys/stat.h>

namespace zt::test {

namespace {
// Names on disk may be any bytes, which QDir cannot remove: walk the tree
// by bytes, making every folder writable first (tests make read-only files).
int removeEntry(const char* path, const struct stat*, int, FTW*)
{
    return ::remove(path);
}

int makeWritable(const char* path, const struct stat* st, int type, FTW*)
{
    // Only folders are changed: owner read, write and search are added to the bits they already
    // have, so the removal pass can list and empty them.
    if (type == FTW_D)
        ::chmod(path, (st->st_mode & 07777) | S_IRWXU);
    return 0;
}

const char* const kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                  "XDG_RUNTIME_DIR", "TMPDIR"};
}

TempHome::TempHome()
{
    for (const char* name : kVariables) {
        const char* value = std::getenv(name);
        // The flag keeps an unset variable apart from an empty one, so the destructor can unset it
        // again.
        saved_[name] = {value != nullptr, value ? QByteArray(value) : QByteArray()};
    }
    const QByteArray home = dir_.path().toUtf8();
    QDir(dir_.path()).mkpath("tmp");
    QDir(dir_.path()).mkpath("run");
    ::setenv("HOME", home.constData(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("XDG_CACHE_HOME");
    ::setenv("XDG_RUNTIME_DIR", (home + "/run").constData(), 1);
    ::setenv("TMPDIR", (home + "/tmp").constData(), 1);
}

TempHome::~TempHome()
{
    // FTW_PHYS keeps both passes from following links out of the tree.
    const QByteArray root = dir_.path().toUtf8();
    ::nftw(root.constData(), makeWritable, 32, FTW_PHYS);
    ::nftw(root.constData(), removeEntry, 32, FTW_DEPTH | FTW_PHYS);
    for (const auto& [name, value] : saved_) {
        if (value.first)
            ::setenv(name.constData(), value.second.constData(), 1);
        else
            ::unsetenv(name.constData());
    }
}

} // namespace zt::test
