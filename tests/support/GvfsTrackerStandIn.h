#pragma once

// The gvfs mount tracker's side of ListMounts2, for a private bus: owns
// org.gtk.vfs.Daemon and answers with the mounts the test gives, their byte
// strings NUL-terminated as gvfs sends them. It answers from a thread of its
// own, so that a blocking call of the code under test gets its reply.

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QThread>

#include <mutex>

namespace zt::test {

struct GvfsMountStandIn {
    QString DisplayName;
    // The mount's folder, a full path; "" for a mount without one.
    QByteArray FusePath;
    QByteArray Type = "mtp";
    QByteArray Host;
};

QDBusArgument& operator<<(QDBusArgument& out, const GvfsMountStandIn& mount);
const QDBusArgument& operator>>(const QDBusArgument& in, GvfsMountStandIn& mount);

class GvfsTrackerObject : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gtk.vfs.MountTracker")
public:
    QList<GvfsMountStandIn> Mounts() const;
    void SetMounts(const QList<GvfsMountStandIn>& mounts);
    // The user_visible_only argument of every call so far.
    QList<bool> Calls() const;

public slots:
    QList<GvfsMountStandIn> ListMounts2(bool userVisibleOnly);

private:
    mutable std::mutex m_mutex;
    QList<GvfsMountStandIn> m_mounts;
    QList<bool> m_calls;
};

class GvfsTrackerStandIn {
public:
    explicit GvfsTrackerStandIn(QDBusConnection bus);
    ~GvfsTrackerStandIn();
    GvfsTrackerStandIn(const GvfsTrackerStandIn&) = delete;
    GvfsTrackerStandIn& operator=(const GvfsTrackerStandIn&) = delete;

    bool Registered() const { return m_registered; }
    GvfsTrackerObject Tracker;

private:
    QDBusConnection m_bus;
    QThread m_thread;
    bool m_registered = false;
};

} // namespace zt::test

Q_DECLARE_METATYPE(zt::test::GvfsMountStandIn)
