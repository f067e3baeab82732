#include "platform/LauncherProgress.h"

#include "platform/DesktopBuses.h"

#include <QDBusMessage>
#include <QVariantMap>

#include <algorithm>

namespace platform {

LauncherProgress::LauncherProgress(const QString& desktopEntry)
    : m_uri(QStringLiteral("application://") + desktopEntry)
{
}

bool LauncherProgress::connected() const
{
    return sessionBus().isConnected();
}

void LauncherProgress::show(double fraction)
{
    // Out-of-range fractions are clamped: 1.3 is shown as 1.0 and -0.2 as 0.0.
    send({{QStringLiteral("progress"), std::clamp(fraction, 0.0, 1.0)}, {QStringLiteral("progress-visible"), true}});
}

void LauncherProgress::hide()
{
    send({{QStringLiteral("progress-visible"), false}});
}

void LauncherProgress::send(const QVariantMap& properties)
{
    QDBusConnection bus = sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/com/zentrovo/LauncherEntry"),
                                                     QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    signal << m_uri << properties;
    bus.send(signal);
}

} // namespace platform
