#include "platform/AvahiBrowse.h"

#include "platform/DesktopBuses.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusReply>
#include <QEventLoop>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Avahi");
const QString kServer = QStringLiteral("org.freedesktop.Avahi.Server");
const QString kBrowser = QStringLiteral("org.freedesktop.Avahi.ServiceBrowser");
// Any interface and protocol, as avahi numbers them.
constexpr int kUnspecified = -1;
// The host name's place among the arguments of ResolveService's answer.
constexpr int kResolvedHostArgument = 5;

// One announcement: where it was seen and what names the service.
struct TAnnounced {
    QString Browser; // the path of the browser that told it
    int Interface = kUnspecified;
    int Protocol = kUnspecified;
    QString Name;
    QString Type;
    QString Domain;
};

// Collects what every service browser on the bus says; only the replies of
// our own browser, known by its path once it exists, are kept. The signals
// are asked for before the browser is made, so none is missed.
class TBrowseReceiver : public QObject, protected QDBusContext {
    Q_OBJECT

public:
    std::vector<TAnnounced> Announced;
    QSet<QString> Done; // browsers that told all for now
    QString Path;       // ours, once made
    QEventLoop Loop;

public slots:
    void ItemNew(int interface, int protocol, const QString& name, const QString& type, const QString& domain, uint)
    {
        Announced.push_back({message().path(), interface, protocol, name, type, domain});
    }
    void AllForNow()
    {
        Done.insert(message().path());
        if (message().path() == Path)
            Loop.quit();
    }
    void Failure(const QString&)
    {
        AllForNow();
    }
};

QString errorText(const QDBusError& error)
{
    return error.name() + QStringLiteral(": ") + error.message();
}

// Each instance once (it is told again for every interface and protocol
// that sees it), in the order told.
std::vector<TAnnounced> instancesOf(const TBrowseReceiver& receiver)
{
    std::vector<TAnnounced> instances;
    for (const TAnnounced& item : receiver.Announced) {
        if (item.Browser != receiver.Path)
            continue;
        const bool known = std::any_of(instances.begin(), instances.end(), [&item](const TAnnounced& seen) {
            return seen.Name == item.Name && seen.Type == item.Type && seen.Domain == item.Domain;
        });
        if (!known)
            instances.push_back(item);
    }
    return instances;
}

// All the instances resolved at once, so that services that no longer
// answer cost one wait, not one each.
std::vector<AvahiService> resolve(QDBusConnection& bus, const std::vector<TAnnounced>& instances, int waitMs)
{
    std::vector<QDBusPendingCall> calls;
    for (const TAnnounced& instance : instances) {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, QStringLiteral("/"), kServer,
                                                           QStringLiteral("ResolveService"));
        call << instance.Interface << instance.Protocol << instance.Name << instance.Type << instance.Domain
             << kUnspecified << 0u;
        calls.push_back(bus.asyncCall(call, waitMs));
    }
    std::vector<AvahiService> services;
    for (size_t i = 0; i < calls.size(); ++i) {
        calls[i].waitForFinished();
        AvahiService service{instances[i].Name, QString(), QString()};
        const QDBusMessage reply = calls[i].reply();
        if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() > kResolvedHostArgument)
            service.hostName = reply.arguments().at(kResolvedHostArgument).toString();
        else if (reply.type() == QDBusMessage::ErrorMessage)
            service.error = errorText(calls[i].error());
        if (service.hostName.isEmpty() && service.error.isEmpty())
            service.error = QStringLiteral("The resolver gave no host name.");
        services.push_back(std::move(service));
    }
    return services;
}

} // namespace

AvahiBrowseResult browseAvahiServices(const QString& type, int waitMs, int resolveWaitMs)
{
    const QString name = QStringLiteral("zentrovo-avahi-") + QUuid::createUuid().toString(QUuid::Id128);
    AvahiBrowseResult result;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(systemBusAddress(), name);
        if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService).value()) {
            QDBusConnection::disconnectFromBus(name);
            return result;
        }
        TBrowseReceiver receiver;
        bus.connect(kService, QString(), kBrowser, QStringLiteral("ItemNew"), &receiver,
                    SLOT(ItemNew(int, int, QString, QString, QString, uint)));
        bus.connect(kService, QString(), kBrowser, QStringLiteral("AllForNow"), &receiver, SLOT(AllForNow()));
        bus.connect(kService, QString(), kBrowser, QStringLiteral("Failure"), &receiver, SLOT(Failure(QString)));
        QDBusMessage create = QDBusMessage::createMethodCall(kService, QStringLiteral("/"), kServer,
                                                             QStringLiteral("ServiceBrowserNew"));
        create << kUnspecified << kUnspecified << type << QString() << 0u;
        const QDBusReply<QDBusObjectPath> made = bus.call(create, QDBus::Block, waitMs);
        if (made.isValid()) {
            receiver.Path = made.value().path();
            if (!receiver.Done.contains(receiver.Path)) {
                QTimer::singleShot(waitMs, &receiver.Loop, &QEventLoop::quit);
                receiver.Loop.exec();
            }
            bus.call(QDBusMessage::createMethodCall(kService, receiver.Path, kBrowser, QStringLiteral("Free")),
                     QDBus::NoBlock);
            result.services = resolve(bus, instancesOf(receiver), resolveWaitMs);
        } else {
            result.error = errorText(made.error());
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return result;
}

} // namespace platform

#include "AvahiBrowse.moc"
