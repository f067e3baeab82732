#include "engine/ScanClock.h"
#include "ui/main/Main.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QThread>

namespace {

// Whether Escape is down, followed through the whole application's key
// events: the start guard asks while the Start button takes its click.
class TEscapeWatch : public QObject {
public:
    bool held = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && !key->isAutoRepeat())
                held = event->type() == QEvent::KeyPress;
        }
        return QObject::eventFilter(watched, event);
    }
};

TEscapeWatch& escapeWatch()
{
    // Owned by the application, so a new application gets a new watch.
    static QPointer<TEscapeWatch> watch;
    if (!watch) {
        watch = new TEscapeWatch;
        watch->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watch);
    }
    return *watch;
}

} // namespace

void WatchEscapeKey()
{
    escapeWatch();
}

void TfMain::bStartClick(QObject*)
{
    StartClickGuard(0);
}

void TfMain::StartClickGuard(int32_t threadOverride)
{
    const Qt::KeyboardModifiers modifiers = QGuiApplication::queryKeyboardModifiers();
    const TStartKeys keys{bool(modifiers & (Qt::ControlModifier | Qt::AltModifier)), escapeWatch().held};
    if (!StartDebounce.Accept(keys, GetScanTick()))
        return;
    if (VerifyDbLiteReady(false))
        StartScan(threadOverride, false);
}

void TfMain::CmdLineAutoStart()
{
    if (m_options.Profile.isEmpty() || !m_options.AutoStart || bProfileNotFound)
        return;
    // The window is not shown yet: the wait blocks its creation on purpose.
    if (WaitForDbLiteReady([this] { return VerifyDbLiteReady(true); },
                           [](uint32_t ms) { QThread::msleep(ms); }))
        StartScan(0, true);
}
