#include "platform/AvahiBrowse.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QEventLoop>
#include <QMultiMap>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QUuid>

namespace platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Avahi");
const QString kBrowser = QStringLiteral("org.freedesktop.Avahi.ServiceBrowser");
// Any interface and protocol, as avahi numbers them.
constexpr int kUnspecified = -1;

// Collects what every service browser on the bus says; only the replies of
// our own browser, known by its path once it exists, are kept. The signals
// are asked for before the browser is made, so none is missed.
class TBrowseReceiver : public QObject, protected QDBusContext {
    Q_OBJECT

public:
    QMultiMap<QString, QString> Names; // by browser path
    QSet<QString> Done;                // browsers that told all for now
    QString Path;                      // ours, once made
    QEventLoop Loop;

public slots:
    void ItemNew(int, int, const QString& name, const QString&, const QString&, uint)
    {
        Names.insert(message().path(), name);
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

} // namespace

QStringList browseAvahiServices(const QString& type, int waitMs)
{
    const QString name = QStringLiteral("zentrovo-avahi-") + QUuid::createUuid().toString(QUuid::Id128);
    QStringList found;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SystemBus, name);
        if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService).value()) {
            QDBusConnection::disconnectFromBus(name);
            return found;
        }
        TBrowseReceiver receiver;
        bus.connect(kService, QString(), kBrowser, QStringLiteral("ItemNew"), &receiver,
                    SLOT(ItemNew(int, int, QString, QString, QString, uint)));
        bus.connect(kService, QString(), kBrowser, QStringLiteral("AllForNow"), &receiver, SLOT(AllForNow()));
        bus.connect(kService, QString(), kBrowser, QStringLiteral("Failure"), &receiver, SLOT(Failure(QString)));
        QDBusMessage create = QDBusMessage::createMethodCall(kService, QStringLiteral("/"),
                                                             QStringLiteral("org.freedesktop.Avahi.Server"),
                                                             QStringLiteral("ServiceBrowserNew"));
        create << kUnspecified << kUnspecified << type << QString() << 0u;
        const QDBusReply<QDBusObjectPath> made = bus.call(create, QDBus::Block, waitMs);
        if (made.isValid()) {
            receiver.Path = made.value().path();
            if (!receiver.Done.contains(receiver.Path)) {
                QTimer::singleShot(waitMs, &receiver.Loop, &QEventLoop::quit);
                receiver.Loop.exec();
            }
            for (const QString& service : receiver.Names.values(receiver.Path))
                if (!found.contains(service))
                    found.append(service);
            bus.call(QDBusMessage::createMethodCall(kService, receiver.Path, kBrowser, QStringLiteral("Free")),
                     QDBus::NoBlock);
        }
    }
    QDBusConnection::disconnectFromBus(name);
    return found;
}

} // namespace platform

#include "AvahiBrowse.moc"
