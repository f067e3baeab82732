/*
 * Sets XDG_RUNTIME_DIR to a fresh private folder for the object's lifetime when the variable is
 * unset, empty or has escaped bytes once read as a name. The destructor puts the variable back and
 * removes the folder.
 */
#include "platform/RuntimeFolderDuringStart.h"

#include "platform/FileNames.h"
#include "platform/Locations.h"

#include <cstdlib>

#include <unistd.h>

namespace platform {

namespace {

constexpr const char* kVariable = "XDG_RUNTIME_DIR";

} // namespace

RuntimeFolderDuringStart::RuntimeFolderDuringStart()
{
    const char* set = std::getenv(kVariable);
    if (set != nullptr && *set != '\0') {
        // A name that reads without escaped bytes is kept as it is: folder_ stays empty, so the
        // destructor does nothing.
        if (!hasEscapedBytes(nameFromBytes(set)))
            return;
        saved_ = set;
    }
    // mkdtemp makes it private (0700) and ours, as a runtime folder must be;
    // in a folder whose name Qt can spell.
    const QString temp = systemTempDir();
    QByteArray folder = nameToBytes((hasEscapedBytes(temp) ? QStringLiteral("/tmp") : temp) +
                                    QStringLiteral("/zentrovo-runtime-XXXXXX"));
    if (::mkdtemp(folder.data()) == nullptr)
        return;
    if (::setenv(kVariable, folder.constData(), 1) != 0) {
        ::rmdir(folder.constData());
        return;
    }
    folder_ = folder;
}

RuntimeFolderDuringStart::~RuntimeFolderDuringStart()
{
    // An empty folder_ also covers a failed mkdtemp or setenv, where the variable was never
    // changed.
    if (folder_.isEmpty())
        return;
    if (saved_.isEmpty())
        ::unsetenv(kVariable);
    else
        ::setenv(kVariable, saved_.constData(), 1);
    ::rmdir(folder_.constData());
}

} // namespace platform
