#include "platform/NetworkShares.h"

#include <QUrl>

#include <libsmbclient.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include <sys/stat.h>

namespace platform {

namespace {

// Long enough for a slow server, short enough that a dead one does not hold
// the caller for long.
constexpr int kTimeoutMs = 5000;

thread_local int32_t tLastError = 0;

// The library keeps state of its own beyond its contexts and is not safe to
// enter from two threads at once: every call into it holds this lock.
std::mutex gLibraryLock;

int32_t Failed(int err)
{
    const int32_t code = err != 0 ? err : EIO;
    tLastError = code;
    return code;
}

// Guest access: no credentials are ever asked of the user here.
void AnonymousCredentials(const char*, const char*, char*, int, char* user, int userLength, char* password,
                          int passwordLength)
{
    if (userLength > 0)
        user[0] = '\0';
    if (passwordLength > 0)
        password[0] = '\0';
}

void Silent(void*, int, const char*) {}

SMBCCTX* NewContext()
{
    SMBCCTX* context = smbc_new_context();
    if (context == nullptr)
        return nullptr;
    smbc_setDebug(context, 0);
    smbc_setLogCallback(context, nullptr, Silent);
    smbc_setTimeout(context, kTimeoutMs);
    smbc_setFunctionAuthData(context, AnonymousCredentials);
    if (smbc_init_context(context) == nullptr) {
        const int err = errno;
        smbc_free_context(context, 1);
        errno = err;
        return nullptr;
    }
    return context;
}

QString Encoded(const QString& name)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(name));
}

// The host an "smb://host/..." URL names, decoded; empty for the root.
QString HostOfUrl(const QString& url)
{
    const QString rest = url.mid(qsizetype(std::strlen("smb://")));
    return QUrl::fromPercentEncoding(rest.section(QLatin1Char('/'), 0, 0).toLatin1());
}

NetResource ResourceOf(const smbc_dirent& entry, const QString& host)
{
    NetResource resource;
    resource.name = QString::fromUtf8(entry.name);
    switch (entry.smbc_type) {
    case SMBC_WORKGROUP:
        resource.kind = NetResourceKind::Workgroup;
        resource.remoteName = resource.name;
        resource.url = QStringLiteral("smb://") + Encoded(resource.name);
        break;
    case SMBC_SERVER:
        resource.kind = NetResourceKind::Server;
        resource.remoteName = QStringLiteral("//") + resource.name;
        resource.url = serverUrl(resource.name);
        break;
    case SMBC_FILE_SHARE:
        resource.kind = NetResourceKind::Share;
        resource.remoteName = QStringLiteral("//") + host + QLatin1Char('/') + resource.name;
        resource.url = shareUrl(host, resource.name);
        break;
    default:
        resource.remoteName = resource.name;
        break;
    }
    return resource;
}

} // namespace

struct NetworkEnumeration::Context {
    SMBCCTX* library = nullptr;
    SMBCFILE* listing = nullptr;
    QString host;
};

QString networkRootUrl()
{
    return QStringLiteral("smb://");
}

QString serverUrl(const QString& host)
{
    return QStringLiteral("smb://") + Encoded(host);
}

NetworkEnumeration::NetworkEnumeration() = default;

NetworkEnumeration::~NetworkEnumeration()
{
    if (context_)
        close();
}

int32_t NetworkEnumeration::open(const QString& url)
{
    if (context_)
        close();
    const std::lock_guard lock(gLibraryLock);
    auto context = std::make_unique<Context>();
    context->library = NewContext();
    if (context->library == nullptr)
        return Failed(errno);
    context->host = HostOfUrl(url);
    errno = 0;
    context->listing = smbc_getFunctionOpendir(context->library)(context->library, url.toUtf8().constData());
    if (context->listing == nullptr) {
        const int err = errno;
        smbc_free_context(context->library, 1);
        return Failed(err);
    }
    context_ = std::move(context);
    return 0;
}

int32_t NetworkEnumeration::read(std::vector<NetResource>& entries)
{
    if (!context_)
        return Failed(EBADF);
    const std::lock_guard lock(gLibraryLock);
    const smbc_readdir_fn readEntry = smbc_getFunctionReaddir(context_->library);
    for (;;) {
        errno = 0;
        const smbc_dirent* entry = readEntry(context_->library, context_->listing);
        if (entry == nullptr)
            return errno == 0 ? 0 : Failed(errno);
        entries.push_back(ResourceOf(*entry, context_->host));
    }
}

int32_t NetworkEnumeration::close()
{
    if (!context_)
        return Failed(EBADF);
    const std::unique_ptr<Context> context = std::move(context_);
    const std::lock_guard lock(gLibraryLock);
    errno = 0;
    const int result = smbc_getFunctionClosedir(context->library)(context->library, context->listing);
    const int err = errno;
    smbc_free_context(context->library, 1);
    return result == 0 ? 0 : Failed(err);
}

int32_t statNetworkPath(const QString& url)
{
    const std::lock_guard lock(gLibraryLock);
    SMBCCTX* library = NewContext();
    if (library == nullptr)
        return Failed(errno);
    struct stat facts {};
    errno = 0;
    const int result = smbc_getFunctionStat(library)(library, url.toUtf8().constData(), &facts);
    const int err = errno;
    smbc_free_context(library, 1);
    return result == 0 ? 0 : Failed(err);
}

QString shareUrl(const QString& host, const QString& share)
{
    return serverUrl(host) + QLatin1Char('/') + Encoded(share);
}

int32_t lastNetworkError()
{
    return tLastError;
}

} // namespace platform
