/*
 * Sends one login1 power call without blocking and turns its outcome into the report's callbacks.
 * requestPower creates a PowerCall owned by the application object. That PowerCall connects to the
 * system bus, subscribes to PrepareForSleep before sending a suspend or hibernate call, and then
 * waits for the pending reply. A reply error or an unconnected bus leads to refused. A successful
 * reply leads to accepted and, while the subscription holds, later to woken, even when
 * PrepareForSleep(false) came before the reply. Every path that ends the call goes through finish,
 * which drops the subscription and deletes the object.
 */
#include "platform/PowerRequest.h"

#include "platform/DesktopBuses.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QObject>
#include <QTimer>

namespace platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kPath = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

// Maps the request to the login1 method of the same spelling; a value outside the three cases
// gives an empty name.
QString methodOf(PowerRequest request)
{
    switch (request) {
    case PowerRequest::PowerOff:
        return QStringLiteral("PowerOff");
    case PowerRequest::Hibernate:
        return QStringLiteral("Hibernate");
    case PowerRequest::Suspend:
        return QStringLiteral("Suspend");
    }
    return {};
}

// One call from sending to its answer and, for a sleep, to the wake-up.
// It belongs to the application object, so that a computer that never
// comes back (or a program that ends first) leaves nothing behind.
class PowerCall : public QObject {
    Q_OBJECT
public:
    PowerCall(PowerRequest request, PowerRequestReport report)
        : QObject(QCoreApplication::instance())
        , m_request(request)
        , m_report(std::move(report))
    {
    }

    void send(int answerTimeoutMs)
    {
        m_bus = systemBus();
        if (!m_bus.isConnected()) {
            // A connection with no valid error still gets a name for the report: the NoServer
            // error name.
            const QString name = m_bus.lastError().isValid() ? m_bus.lastError().name()
                                                             : QStringLiteral("org.freedesktop.DBus.Error.NoServer");
            // Reported from the event loop, as an answer would be.
            QTimer::singleShot(0, this, [this, name] { refuse(name); });
            return;
        }
        // Listening before asking: the computer may go down before the
        // answer is read.
        if (m_request != PowerRequest::PowerOff)
            m_listening = m_bus.connect(kService, kPath, kManager, QStringLiteral("PrepareForSleep"), this,
                                        SLOT(prepareForSleep(bool)));
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kManager, methodOf(m_request));
        // The one boolean argument is false, so login1 is asked not to be interactive.
        call << false;
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, answerTimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* done) {
            // The watcher is freed later, not at once, because this runs inside its own finished
            // signal.
            done->deleteLater();
            if (done->isError())
                refuse(done->error().name());
            else
                accept();
        });
    }

private slots:
    void prepareForSleep(bool goingDown)
    {
        if (goingDown)
            return;
        // A wake-up seen before the answer is only remembered; accept then reports it right after
        // accepted, so the order stays accepted, then woken.
        if (!m_accepted) {
            m_wokeEarly = true;
            return;
        }
        wake();
    }

private:
    void refuse(const QString& name)
    {
        if (m_report.refused)
            m_report.refused(name);
        finish();
    }

    void accept()
    {
        m_accepted = true;
        if (m_report.accepted)
            m_report.accepted();
        // With no subscription (PowerOff, or a connect that failed) nothing more can arrive, so
        // the call ends here and woken is never reported.
        if (!m_listening)
            finish();
        else if (m_wokeEarly)
            wake();
    }

    void wake()
    {
        if (m_report.woken)
            m_report.woken();
        finish();
    }

    void finish()
    {
        if (m_listening)
            m_bus.disconnect(kService, kPath, kManager, QStringLiteral("PrepareForSleep"), this,
                             SLOT(prepareForSleep(bool)));
        m_listening = false;
        // deleteLater rather than delete, because finish runs inside this object's own slots and
        // lambdas.
        deleteLater();
    }

    PowerRequest m_request;
    PowerRequestReport m_report;
    QDBusConnection m_bus{QString()};
    bool m_listening = false;
    bool m_accepted = false;
    bool m_wokeEarly = false;
};

} // namespace

void requestPower(PowerRequest request, PowerRequestReport report, int answerTimeoutMs)
{
    (new PowerCall(request, std::move(report)))->send(answerTimeoutMs);
}

} // namespace platform

#include "PowerRequest.moc"
