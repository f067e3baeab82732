#pragma once

#include <QString>
#include <QVariantMap>

// A progress bar on the program's launcher (the dock or taskbar entry),
// as desktops that follow the launcher-entry convention show it: the signal
// com.canonical.Unity.LauncherEntry.Update on the session bus, naming the
// program by its desktop entry. A signal nobody listens to costs nothing,
// so there is nothing to ask first. Main thread.
namespace platform {

class LauncherProgress {
public:
    // `desktopEntry` is the entry's file name, "zentrovo.desktop".
    explicit LauncherProgress(const QString& desktopEntry);

    // Whether a session bus was there to send to; without one every call
    // does nothing.
    bool connected() const;
    // Shows `fraction` (0..1, clamped) of the bar.
    void show(double fraction);
    void hide();

private:
    void send(const QVariantMap& properties);

    QString m_uri;
};

} // namespace platform
