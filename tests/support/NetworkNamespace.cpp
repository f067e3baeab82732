#include "support/NetworkNamespace.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace zt::test {

namespace {

const char* const kInsideVariable = "ZT_TEST_NETWORK_NAMESPACE";

bool run(const char* command)
{
    if (std::system(command) == 0)
        return true;
    std::fprintf(stderr, "namespace set-up failed: %s\n", command);
    return false;
}

bool listen(const QByteArray& address)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(kNamespacePort);
    ::inet_pton(AF_INET, address.constData(), &where.sin_addr);
    // Kept open for the life of the process: the kernel completes the
    // connections without an accept.
    return fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0 && ::listen(fd, 64) == 0;
}

bool bindFile(const QString& folder, const char* name, const char* text, const char* target)
{
    const QByteArray path = (folder + u'/' + QLatin1String(name)).toLocal8Bit();
    std::ofstream(path.constData()) << text;
    if (::mount(path.constData(), target, nullptr, MS_BIND, nullptr) == 0)
        return true;
    std::perror(target);
    return false;
}

} // namespace

bool insideNetworkNamespace()
{
    return std::getenv(kInsideVariable) != nullptr;
}

int runInNetworkNamespace(const QStringList& arguments)
{
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("--net"), QStringLiteral("--mount"),
                                                      QStringLiteral("true")}) != 0)
        return -2;
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kInsideVariable), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QStringLiteral("unshare"), QStringList{QStringLiteral("--net"), QStringLiteral("--mount"),
                                                       QCoreApplication::applicationFilePath()} + arguments);
    if (!child.waitForFinished(300000))
        return -1;
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

bool setUpNamespaceNetwork()
{
    static const bool done = [] {
        if (!run("ip link set lo up && ip link add zta0 type veth peer name ztb0 && ip link set zta0 up && "
                 "ip link set ztb0 up && ip addr add 10.77.0.1/24 dev zta0 && ip addr add 10.77.0.5/24 dev zta0 && "
                 "ip addr add 10.77.0.6/24 dev zta0 && ip addr add 10.77.0.7/24 dev zta0"))
            return false;
        for (const QByteArray& host : {kNamespaceNamedHost, kNamespaceNumericHost, kNamespaceOtherHost})
            if (!listen(host))
                return false;
        // The hosts file and resolver of this mount namespace only.
        static QTemporaryDir folder;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return false;
        // The kernel shows a network namespace's interfaces in a sysfs
        // mounted from inside it.
        if (::mount("sysfs", "/sys", "sysfs", 0, nullptr) != 0) {
            std::perror("/sys");
            return false;
        }
        return bindFile(folder.path(), "hosts", "127.0.0.1 localhost\n10.77.0.5 alpha.home\n10.77.0.7 beta\n",
                        "/etc/hosts") &&
               bindFile(folder.path(), "resolv.conf", "nameserver 127.0.0.1\noptions timeout:1 attempts:1\n",
                        "/etc/resolv.conf");
    }();
    return done;
}

} // namespace zt::test
