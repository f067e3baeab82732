/*
 * Answers which system runs from two sources: the kernel release in /proc/sys/kernel/osrelease,
 * which gives both the build text and its packed number, and os-release, read from /etc or else
 * /usr/lib, whose PRETTY_NAME, NAME and VARIANT give the distribution's name and edition. Each
 * call reads the files anew, and nothing is cached.
 */
#include "sysinfo/SysinfoVersion.h"

#include "platform/SystemFiles.h"
#include "sysinfo/SysinfoText.h"

#include <QList>
#include <QRegularExpression>
#include <QSysInfo>

#include <algorithm>

// Starts at 4096, so any thread that reads it before start-up stores GetOSVersionCode's result
// already sees the same answer.
std::atomic<int32_t> OSVersionCode{kOSVersionCodeWindows10};

namespace {

// An os-release value: in double quotes with backslash escapes, in single
// quotes as it stands, or bare.
QByteArray Unquoted(const QByteArray& raw)
{
    const QByteArray value = raw.trimmed();
    if (value.startsWith('\'')) {
        const qsizetype end = value.indexOf('\'', 1);
        return value.mid(1, end < 0 ? -1 : end - 1);
    }
    if (!value.startsWith('"'))
        return value;
    QByteArray out;
    // A backslash takes the next byte literally and the first unescaped quote ends the value, so
    // "A \"B\"" gives A "B"; anything after the closing quote is dropped.
    for (qsizetype i = 1; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '"')
            break;
        if (c == '\\' && i + 1 < value.size())
            out.append(value[++i]);
        else
            out.append(c);
    }
    return out;
}

QString OsReleaseValue(const QByteArray& content, const QByteArray& key)
{
    for (const QByteArray& line : content.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        // The first line that begins with the key and "=" wins; the "=" keeps NAME from matching a
        // longer key that merely starts with NAME.
        if (trimmed.startsWith(key + '='))
            return SystemValueText(Unquoted(trimmed.mid(key.size() + 1)));
    }
    return {};
}

QByteArray OsReleaseContent()
{
    QByteArray content;
    if (!platform::readSystemFile(QStringLiteral("/etc/os-release"), content, 64 * 1024))
        platform::readSystemFile(QStringLiteral("/usr/lib/os-release"), content, 64 * 1024);
    return content;
}

} // namespace

int32_t GetOSVersionCode()
{
    return kOSVersionCodeWindows10;
}

int32_t GetWindowsBuildNumber()
{
    static const QRegularExpression release(QStringLiteral(R"(^(\d+)\.(\d+)(?:\.(\d+))?)"));
    const QRegularExpressionMatch match = release.match(GetOSBuildText());
    if (!match.hasMatch())
        return 0;
    // A missing third part captures nothing, which toInt reads as 0, so "6.1" gives 393472 just as
    // "6.1.0" does; the caps keep each part inside its bits.
    const int major = std::min(match.captured(1).toInt(), 32767);
    const int minor = std::min(match.captured(2).toInt(), 255);
    const int patch = std::min(match.captured(3).toInt(), 255);
    return (major << 16) + (minor << 8) + patch;
}

int32_t GetWindowsBits()
{
    if constexpr (sizeof(void*) == 8)
        return 64;
    const QString machine = QSysInfo::currentCpuArchitecture();
    if (machine.isEmpty())
        return 0;
    return machine.contains(QLatin1String("64")) ? 64 : 32;
}

QString GetOSVersionName()
{
    const QByteArray content = OsReleaseContent();
    for (const char* key : {"PRETTY_NAME", "NAME"}) {
        const QString name = OsReleaseValue(content, key);
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("Linux");
}

QString GetOSEditionText()
{
    return OsReleaseValue(OsReleaseContent(), "VARIANT");
}

QString GetOSBuildText()
{
    QByteArray release;
    platform::readSystemFileHead(QStringLiteral("/proc/sys/kernel/osrelease"), release, 256);
    return SystemValueText(release);
}
