#include "support/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cstdlib>

namespace zt::test {

namespace {

std::optional<QByteArray> variable(const char* name)
{
    if (const char* value = std::getenv(name))
        return QByteArray(value);
    return std::nullopt;
}

void restore(const char* name, const std::optional<QByteArray>& value)
{
    if (value)
        ::setenv(name, value->constData(), 1);
    else
        ::unsetenv(name);
}

} // namespace

void KeepOffTheMachinesBuses()
{
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS"})
        ::setenv(name, "unix:path=/nonexistent/zentrovo-test-bus", 1);
}

PrivateBus::PrivateBus()
{
    QFile config(m_folder.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly))
        return;
    config.write("<busconfig><type>session</type><listen>unix:tmpdir=" + QFile::encodeName(m_folder.path()) +
                 "</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                 "<allow eavesdrop=\"true\"/><allow receive_sender=\"*\"/><allow own=\"*\"/>"
                 "</policy></busconfig>\n");
    config.close();
    m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                   QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (m_daemon.waitForStarted() && m_daemon.waitForReadyRead(10000))
        Address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateBus::~PrivateBus()
{
    m_daemon.kill();
    m_daemon.waitForFinished();
}

bool PrivateBusAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty();
}

PrivateBusEnvironment::PrivateBusEnvironment()
    : m_savedSession(variable("DBUS_SESSION_BUS_ADDRESS"))
    , m_savedSystem(variable("DBUS_SYSTEM_BUS_ADDRESS"))
{
    if (m_bus.Address.isEmpty())
        return;
    const QByteArray address = m_bus.Address.toUtf8();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.constData(), 1);
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address.constData(), 1);
}

PrivateBusEnvironment::~PrivateBusEnvironment()
{
    for (const QString& name : std::as_const(m_connections))
        QDBusConnection::disconnectFromBus(name);
    restore("DBUS_SESSION_BUS_ADDRESS", m_savedSession);
    restore("DBUS_SYSTEM_BUS_ADDRESS", m_savedSystem);
}

bool PrivateBusEnvironment::Ready() const
{
    const QByteArray address = m_bus.Address.toUtf8();
    return !address.isEmpty() && variable("DBUS_SYSTEM_BUS_ADDRESS") == address
           && variable("DBUS_SESSION_BUS_ADDRESS") == address;
}

QDBusConnection PrivateBusEnvironment::Connect(const QString& name)
{
    m_connections.append(name);
    return QDBusConnection::connectToBus(m_bus.Address, name);
}

void PrivateBusTest::SetUp()
{
    if (!PrivateBusAvailable())
        GTEST_SKIP() << "dbus-daemon is not installed";
    Env.emplace();
    ASSERT_TRUE(Env->Ready()) << "the system bus is not the test's own";
}

void PrivateBusTest::TearDown()
{
    Env.reset();
}

bool SpinUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

void SpinFor(int ms)
{
    SpinUntil([] { return false; }, ms);
}

Login1StandIn::Login1StandIn(QDBusConnection bus, const QString& privateAddress)
    : m_bus(std::move(bus))
{
    if (variable("DBUS_SYSTEM_BUS_ADDRESS") != privateAddress.toUtf8() || privateAddress.isEmpty()) {
        ADD_FAILURE() << "the login1 stand-in starts only on the test's own system bus";
        return;
    }
    m_registered = m_bus.isConnected() && m_bus.registerService(QStringLiteral("org.freedesktop.login1"))
                   && m_bus.registerObject(QStringLiteral("/org/freedesktop/login1"), this,
                                           QDBusConnection::ExportAllSlots);
}

Login1StandIn::~Login1StandIn()
{
    if (!m_registered)
        return;
    m_bus.unregisterObject(QStringLiteral("/org/freedesktop/login1"));
    m_bus.unregisterService(QStringLiteral("org.freedesktop.login1"));
}

void Login1StandIn::EmitPrepareForSleep(bool goingDown)
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                     QStringLiteral("org.freedesktop.login1.Manager"),
                                                     QStringLiteral("PrepareForSleep"));
    signal << goingDown;
    m_bus.send(signal);
}

void Login1StandIn::Suspend(bool interactive)
{
    take("Suspend", interactive);
}

void Login1StandIn::Hibernate(bool interactive)
{
    take("Hibernate", interactive);
}

void Login1StandIn::PowerOff(bool interactive)
{
    take("PowerOff", interactive);
}

void Login1StandIn::take(const char* method, bool interactive)
{
    Calls << QStringLiteral("%1(%2)").arg(QLatin1String(method), interactive ? QStringLiteral("true") : QStringLiteral("false"));
    if (Answering == Answer::Never) {
        setDelayedReply(true);
        return;
    }
    setDelayedReply(true);
    const QDBusMessage call = message();
    const Answer answer = Answering;
    QTimer::singleShot(AnswerDelayMs, this, [this, call, answer] {
        m_bus.send(answer == Answer::Accept
                       ? call.createReply()
                       : call.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                                               QStringLiteral("Permission denied")));
        ++Answered;
    });
}

LauncherListener::LauncherListener(QDBusConnection bus)
    : m_bus(std::move(bus))
{
    m_listening = m_bus.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                QStringLiteral("Update"), this, SLOT(Update(QString, QVariantMap)));
}

void LauncherListener::Update(const QString& uri, const QVariantMap& properties)
{
    Updates << LauncherUpdateLine(uri, properties);
}

QString LauncherUpdateLine(const QString& uri, const QVariantMap& properties)
{
    QString line = uri;
    if (properties.contains(QStringLiteral("progress")))
        line += QStringLiteral(" progress=") + QString::number(properties.value(QStringLiteral("progress")).toDouble());
    if (properties.contains(QStringLiteral("progress-visible")))
        line += QStringLiteral(" visible=")
                + (properties.value(QStringLiteral("progress-visible")).toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    return line;
}

LauncherMonitor::LauncherMonitor(const QString& address)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-monitor")).isEmpty())
        return;
    m_monitor.start(QStringLiteral("dbus-monitor"),
                    {QStringLiteral("--address"), address,
                     QStringLiteral("type='signal',interface='com.canonical.Unity.LauncherEntry'")});
    m_started = m_monitor.waitForStarted();
    // It says nothing once it watches: give it the time to ask for its match.
    SpinFor(500);
}

LauncherMonitor::~LauncherMonitor()
{
    m_monitor.kill();
    m_monitor.waitForFinished();
}

QStringList LauncherMonitor::Updates()
{
    m_monitor.waitForReadyRead(200);
    m_output += m_monitor.readAllStandardOutput();
    static const QRegularExpression uri(QStringLiteral("string \"(application://[^\"]*)\""));
    static const QRegularExpression progress(QStringLiteral("string \"progress\"\\s*variant\\s*double (\\S+)"));
    static const QRegularExpression visible(
        QStringLiteral("string \"progress-visible\"\\s*variant\\s*boolean (\\S+)"));
    QStringList updates;
    const QStringList blocks = QString::fromUtf8(m_output).split(QStringLiteral("\nsignal "));
    for (const QString& block : blocks) {
        if (!block.contains(QLatin1String("member=Update")))
            continue;
        QVariantMap properties;
        if (const QRegularExpressionMatch m = progress.match(block); m.hasMatch())
            properties.insert(QStringLiteral("progress"), m.captured(1).toDouble());
        if (const QRegularExpressionMatch m = visible.match(block); m.hasMatch())
            properties.insert(QStringLiteral("progress-visible"), m.captured(1) == QLatin1String("true"));
        updates << LauncherUpdateLine(uri.match(block).captured(1), properties);
    }
    return updates;
}

} // namespace zt::test
