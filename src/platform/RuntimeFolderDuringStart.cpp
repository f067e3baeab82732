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
    if (const char* set = std::getenv(kVariable); set != nullptr && *set != '\0')
        return;
    // mkdtemp makes it private (0700) and ours, as a runtime folder must be.
    QByteArray folder = nameToBytes(systemTempDir() + QStringLiteral("/zentrovo-runtime-XXXXXX"));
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
    if (folder_.isEmpty())
        return;
    ::unsetenv(kVariable);
    ::rmdir(folder_.constData());
}

} // namespace platform
