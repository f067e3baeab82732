#include "platform/PortableDevices.h"

#include "platform/DeclaredDevices.h"
#include "platform/GvfsMtpDevices.h"
#include "platform/WinErrors.h"

#include <cerrno>

namespace platform {

const QString kContentTypeFolder = QStringLiteral("{27E2E392-A111-48E0-AB0C-E17705A05F85}");
const QString kContentTypeFunctionalObject = QStringLiteral("{99ED0160-17FF-4C44-9D98-1D7A6F941921}");
const QString kContentTypeUnspecified = QStringLiteral("{28D8D31E-249C-454E-AABC-34883168E634}");

int32_t hresultFromErrno(int err)
{
    if (err == EBUSY || err == EAGAIN)
        return kHrBusy;
    const uint32_t code = winErrorFromErrno(err);
    if (code == 0)
        return kHrFail;
    return int32_t(0x80070000u | (code & 0xFFFFu));
}

std::vector<std::unique_ptr<PortableDeviceBackend>> portableDeviceBackends(QString& problem)
{
    std::vector<std::unique_ptr<PortableDeviceBackend>> backends;
    backends.push_back(makeGvfsMtpBackend());
    if (std::unique_ptr<PortableDeviceBackend> declared = loadDeclaredDevices(problem))
        backends.push_back(std::move(declared));
    return backends;
}

} // namespace platform
