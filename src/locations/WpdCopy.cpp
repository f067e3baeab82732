// Copying a device object into a local file.

#include "locations/WpdLog.h"
#include "locations/WpdObject.h"
#include "platform/FdIo.h"
#include "platform/FileNames.h"
#include "platform/FileOps.h"
#include "platform/StagedFile.h"
#include "platform/WinErrors.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>
#include <vector>

#include <unistd.h>

namespace {

constexpr uint32_t kDefaultTransferSize = 10 * 1024;

// The local file being written: a staged file beside the destination, which
// only a complete copy puts into place, so that neither a failure nor a
// crash leaves half a file under the destination's name.
class TCopyTarget {
public:
    explicit TCopyTarget(const QString& destination)
        : m_destination(platform::nameToBytes(destination))
    {
        const QByteArray folder = platform::folderOfPath(m_destination);
        if (platform::createFolders(platform::nameFromBytes(folder), 0700) == 0)
            m_file.open(m_destination, 0600);
    }

    bool IsOpen() const { return m_file.fd() >= 0; }
    // 0 or an errno.
    int Write(const char* data, size_t size) { return platform::writeAll(m_file.fd(), data, size); }
    // 0 once the file stands complete under the destination's name, else an
    // errno and no file.
    int Commit() { return m_file.place(platform::StagedFile::Placement::Replace); }
    // Nothing of the copy stays, nor what stood under the destination's
    // name: a failed copy leaves no file.
    void Discard() { m_file.discard(); }
    void RemoveDestination() { ::unlink(m_destination.constData()); }

private:
    const QByteArray m_destination;
    platform::StagedFile m_file;
};

} // namespace

int32_t TWpdObject::Copy(const QString& destination, const std::atomic<bool>* abort)
{
    const auto aborted = [abort] { return abort != nullptr && abort->load(std::memory_order_relaxed); };
    int32_t result = platform::kHrOk;
    int64_t bytesRead = 0;
    TCopyTarget target(destination);
    if (!target.IsOpen()) {
        WPD_LOG("Copy", QStringLiteral("WPD failed! Cannot create file:"), LOG_ERROR, destination, -1);
        result = platform::kHrHandle;
    } else if (m_content == nullptr) {
        WPD_LOG("Copy", QStringLiteral("WPD failed! pPortableDeviceContent is NULL!"), LOG_ERROR, Id4Logs(), -1);
        result = platform::kHrPointer;
    } else {
        std::unique_ptr<platform::PortableObjectStream> stream;
        uint32_t transferSize = 0;
        result = AskWhileBusy("Copy", abort, [&] { return m_content->OpenStream(usObjectID, stream, transferSize); });
        if (result < 0 || !stream) {
            WPD_LOG("Copy", QStringLiteral("WPD failed!"), LOG_ERROR, Id4Logs(), result);
            if (result >= 0)
                result = platform::kHrFail;
        } else {
            std::vector<char> buffer;
            try {
                buffer.resize(transferSize != 0 ? std::min(transferSize, platform::kMaxTransferSize)
                                                : kDefaultTransferSize);
            } catch (const std::bad_alloc&) {
                WPD_LOG("Copy", QStringLiteral("WPD failed! NULL buffer"), LOG_ERROR, Id4Logs(), ENOMEM);
            }
            while (!buffer.empty() && !aborted()) {
                uint32_t read = 0;
                if (stream->Read(buffer.data(), uint32_t(buffer.size()), read) < 0 || read == 0)
                    break;
                bytesRead += read;
                if (const int error = target.Write(buffer.data(), read); error != 0) {
                    WPD_LOG("Copy", QStringLiteral("WPD failed! Cannot write file:"), LOG_ERROR,
                            destination + QStringLiteral(" | ") + platform::errnoText(error), error);
                    result = platform::kHrFail;
                    break;
                }
            }
        }
    }
    if (bytesRead != iObjectSize) {
        WPD_LOG("Copy",
                QStringLiteral("WPD failed! All bytes not read! (%1/%2)").arg(bytesRead).arg(iObjectSize),
                LOG_ERROR, Id4Logs(), -1);
        result = platform::kHrFail;
    }
    // An aborted copy is no copy, even when its last chunk had come.
    if (result >= 0 && aborted())
        result = platform::kHrFail;
    if (result >= 0) {
        if (const int error = target.Commit(); error != 0) {
            WPD_LOG("Copy", QStringLiteral("WPD failed! Cannot write file:"), LOG_ERROR,
                    destination + QStringLiteral(" | ") + platform::errnoText(error), error);
            result = platform::kHrFail;
        }
    }
    if (result < 0) {
        target.Discard();
        target.RemoveDestination();
    }
    return result;
}
