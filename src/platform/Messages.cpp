#include "platform/Messages.h"

#include "platform/MainThread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QMetaObject>
#include <QTimer>

#include <mutex>
#include <unordered_map>
#include <utility>

namespace platform {

namespace {

const QEvent::Type kMessageEventType = static_cast<QEvent::Type>(QEvent::registerEventType());

class MessageEvent : public QEvent {
public:
    MessageEvent(uint32_t message, uintptr_t wParam, intptr_t lParam, std::unique_ptr<MessagePayload> payload)
        : QEvent(kMessageEventType), message(message), wParam(wParam), lParam(lParam), payload(std::move(payload))
    {
    }

    const uint32_t message;
    const uintptr_t wParam;
    const intptr_t lParam;
    std::unique_ptr<MessagePayload> payload;
};

// Handle → live target. A post looks the handle up and queues its event under
// the same lock that a target's destructor takes to unregister, so no event
// is queued for a target once its destruction has begun; the events queued
// before are deleted, payloads with them, by QObject's destructor.
class TargetRegistry {
public:
    WindowHandle add(MessageTarget* target)
    {
        std::lock_guard lock(m_mutex);
        const WindowHandle handle = ++m_lastHandle;
        m_targets.emplace(handle, target);
        return handle;
    }

    void remove(WindowHandle handle)
    {
        std::lock_guard lock(m_mutex);
        m_targets.erase(handle);
    }

    bool contains(WindowHandle handle)
    {
        std::lock_guard lock(m_mutex);
        return m_targets.contains(handle);
    }

    bool post(WindowHandle handle, std::unique_ptr<MessageEvent> event)
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_targets.find(handle);
        if (found == m_targets.end())
            return false;
        QCoreApplication::postEvent(found->second, event.release());
        return true;
    }

private:
    std::mutex m_mutex;
    std::unordered_map<WindowHandle, MessageTarget*> m_targets;
    WindowHandle m_lastHandle = 0;
};

// Never destroyed: targets held in static objects may outlive any static.
TargetRegistry& registry()
{
    static auto* const instance = new TargetRegistry;
    return *instance;
}

// A delayed message waits in a timer's copyable callback; what is never
// delivered (application gone first) is freed with the callback.
struct DelayedMessage {
    WindowHandle target;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    std::unique_ptr<MessagePayload> payload;
};

} // namespace

MessageTarget::MessageTarget(QObject* parent)
    : MessageTarget(MessageHandler{}, parent)
{
}

MessageTarget::MessageTarget(MessageHandler handler, QObject* parent)
    : QObject(parent), m_handler(std::move(handler)), m_handle(registry().add(this))
{
    Q_ASSERT(isMainThread());
}

MessageTarget::~MessageTarget()
{
    registry().remove(m_handle);
}

void MessageTarget::handleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam,
                                  std::unique_ptr<MessagePayload> payload)
{
    if (m_handler)
        m_handler(message, wParam, lParam, std::move(payload));
}

bool MessageTarget::event(QEvent* event)
{
    if (event->type() != kMessageEventType)
        return QObject::event(event);
    auto* posted = static_cast<MessageEvent*>(event);
    handleMessage(posted->message, posted->wParam, posted->lParam, std::move(posted->payload));
    return true;
}

bool postMessage(WindowHandle target, uint32_t message, uintptr_t wParam, intptr_t lParam,
                 std::unique_ptr<MessagePayload> payload)
{
    return registry().post(target, std::make_unique<MessageEvent>(message, wParam, lParam, std::move(payload)));
}

bool postMessageDelayed(WindowHandle target, uint32_t message, uintptr_t wParam, intptr_t lParam, int delayMs,
                        std::unique_ptr<MessagePayload> payload)
{
    if (delayMs <= 0)
        return postMessage(target, message, wParam, lParam, std::move(payload));
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !registry().contains(target))
        return false;

    // Timers run on the main thread only, so a worker's request crosses over
    // first; the deadline keeps that crossing out of the delay.
    const QDeadlineTimer deadline(delayMs, Qt::PreciseTimer);
    auto delayed = std::make_shared<DelayedMessage>(
        DelayedMessage{target, message, wParam, lParam, std::move(payload)});
    auto arm = [deadline, delayed] {
        QTimer::singleShot(deadline.remainingTime(), Qt::PreciseTimer, QCoreApplication::instance(), [delayed] {
            postMessage(delayed->target, delayed->message, delayed->wParam, delayed->lParam,
                        std::move(delayed->payload));
        });
    };
    if (isMainThread())
        arm();
    else
        QMetaObject::invokeMethod(app, arm, Qt::QueuedConnection);
    return true;
}

} // namespace platform
