#include "platform/Links.h"

#include "platform/FdIo.h"
#include "platform/FileNames.h"
#include "platform/FileUrl.h"
#include "platform/WinErrors.h"

#include <QMimeDatabase>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// A string value of a desktop entry: UTF-8 with the entry's own escapes.
QByteArray entryString(const QString& text)
{
    QByteArray out;
    const QByteArray utf8 = displayName(text).toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case ' ': out += i == 0 ? "\\s" : " "; break;
        default: out += c;
        }
    }
    return out;
}

QByteArray desktopLinkEntry(const QString& target, const QString& name)
{
    QByteArray entry = "[Desktop Entry]\nVersion=1.0\nType=Link\nName=" + entryString(name) + "\nURL=" +
                       fileUrl(target) + "\n";
    const QMimeType kind = QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    if (!kind.isDefault() && !kind.iconName().isEmpty())
        entry += "Icon=" + entryString(kind.iconName()) + "\n";
    return entry;
}

} // namespace

uint32_t createSymbolicLink(const QString& target, const QString& link)
{
    if (::symlink(nameToBytes(target).constData(), nameToBytes(link).constData()) == 0)
        return kErrorSuccess;
    return winErrorFromErrno(errno, ErrnoContext::SymbolicLink, link);
}

uint32_t createHardLink(const QString& existing, const QString& link)
{
    if (::link(nameToBytes(existing).constData(), nameToBytes(link).constData()) == 0)
        return kErrorSuccess;
    return winErrorFromErrno(errno, ErrnoContext::HardLink, link);
}

uint32_t createDesktopLink(const QString& linkFile, const QString& target, const QString& name)
{
    const QByteArray path = nameToBytes(linkFile);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return winErrorFromErrno(errno, ErrnoContext::CreateFile, linkFile);
    int error = writeAll(fd, desktopLinkEntry(target, name));
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error)
        return kErrorSuccess;
    ::unlink(path.constData());
    return winErrorFromErrno(error, ErrnoContext::CreateFile, linkFile);
}

uint32_t resolveLinkTarget(const QString& link, QString& targetPath, FileFacts& targetFacts)
{
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(nameToBytes(link).constData(), nullptr),
                                                          &std::free);
    if (!real)
        return winErrorFromErrno(errno, ErrnoContext::General, link);
    targetPath = nameFromBytes(QByteArray(real.get()));
    return readFileFacts(targetPath, targetFacts, false);
}

} // namespace platform
