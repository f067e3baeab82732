#pragma once

// A D-Bus daemon of the test's own, and what tests put on it. The program
// finds its buses through the environment: a test that starts a PrivateBus
// through PrivateBusTest has both the session and the system address point
// at it, so nothing reaches the machine's buses and no test can put the
// machine to sleep.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace zt::test {

// Points both bus addresses at a socket that does not exist, so that code
// under test that looks for a desktop service finds no bus rather than the
// machine's. Every test executable's main calls it first.
void KeepOffTheMachinesBuses();

// A session-type bus that starts no service of the system's and lets anyone
// own any name and watch anything; it ends with the object.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon did not start.
    QString Address;

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
};

// A private bus named by both bus addresses of the environment while the
// object lives; they come back as they were afterwards. Ready() only once
// the system-bus address is that private bus.
class PrivateBusEnvironment {
public:
    PrivateBusEnvironment();
    ~PrivateBusEnvironment();
    PrivateBusEnvironment(const PrivateBusEnvironment&) = delete;
    PrivateBusEnvironment& operator=(const PrivateBusEnvironment&) = delete;

    bool Ready() const;
    const QString& Address() const { return m_bus.Address; }
    // A connection of the test's own to the bus, apart from the program's.
    QDBusConnection Connect(const QString& name);

private:
    PrivateBus m_bus;
    std::optional<QByteArray> m_savedSession;
    std::optional<QByteArray> m_savedSystem;
    QStringList m_connections;
};

// Runs each test on a private bus (PrivateBusEnvironment); a test body runs
// only once the system-bus address is that bus. Skipped without dbus-daemon.
class PrivateBusTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString BusAddress() const { return Env ? Env->Address() : QString(); }
    QDBusConnection Connect(const QString& name) { return Env->Connect(name); }

    std::optional<PrivateBusEnvironment> Env;
};

// Whether the private buses can be had here.
bool PrivateBusAvailable();

// Runs the event loop until `done` holds or `timeoutMs` has passed; whether
// it holds.
bool SpinUntil(const std::function<bool()>& done, int timeoutMs = 5000);
// Runs the event loop for `ms`.
void SpinFor(int ms);

// The login manager's side of the power calls: owns org.freedesktop.login1
// on the private bus, records each call ("Suspend(false)") and answers as
// told, after `AnswerDelayMs`. It refuses to start on any bus but the
// environment's system bus when that is not the test's own.
class Login1StandIn : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    enum class Answer { Accept, Refuse, Never };

    Login1StandIn(QDBusConnection bus, const QString& privateAddress);
    ~Login1StandIn() override;

    bool Registered() const { return m_registered; }
    void EmitPrepareForSleep(bool goingDown);

    Answer Answering = Answer::Accept;
    int AnswerDelayMs = 0;
    QStringList Calls;
    int Answered = 0;

public slots:
    void Suspend(bool interactive);
    void Hibernate(bool interactive);
    void PowerOff(bool interactive);

private:
    void take(const char* method, bool interactive);

    QDBusConnection m_bus;
    bool m_registered = false;
};

// Records the launcher-entry signals the bus carries: "uri progress=0.4
// visible=true", a missing property left out.
class LauncherListener : public QObject {
    Q_OBJECT
public:
    explicit LauncherListener(QDBusConnection bus);
    bool Listening() const { return m_listening; }
    QStringList Updates;

public slots:
    void Update(const QString& uri, const QVariantMap& properties);

private:
    QDBusConnection m_bus;
    bool m_listening = false;
};

// The same line for one signal's arguments.
QString LauncherUpdateLine(const QString& uri, const QVariantMap& properties);

// dbus-monitor on the private bus, watching the launcher-entry signals as a
// desktop would see them on the wire.
class LauncherMonitor {
public:
    explicit LauncherMonitor(const QString& address);
    ~LauncherMonitor();
    bool Started() const { return m_started; }
    // The signals seen so far, as LauncherUpdateLine writes them.
    QStringList Updates();

private:
    QProcess m_monitor;
    QByteArray m_output;
    bool m_started = false;
};

} // namespace zt::test
