#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>

// Worker threads never touch windows: they post numbered messages to a
// target that lives on the main thread, which acts on them in its event
// dispatch. Workers hold the target's handle, not a pointer, so a target may
// vanish at any time; a message to a vanished target is dropped and its
// payload freed.
namespace platform {

constexpr uint32_t WM_USER = 1024;

// Opaque and never reused while the process lives; 0 names no target.
using WindowHandle = uintptr_t;

// Any record a message carries derives from this; the message owns it until
// the receiver takes it.
class MessagePayload {
public:
    virtual ~MessagePayload() = default;
};

using MessageHandler =
    std::function<void(uint32_t message, uintptr_t wParam, intptr_t lParam, std::unique_ptr<MessagePayload> payload)>;

// Lives on the main thread and is created and destroyed there. Receive
// messages either by deriving and overriding handleMessage, or, for a class
// that cannot derive from QObject twice (a widget), by owning a target built
// with a handler.
class MessageTarget : public QObject {
    Q_OBJECT

public:
    explicit MessageTarget(QObject* parent = nullptr);
    explicit MessageTarget(MessageHandler handler, QObject* parent = nullptr);
    ~MessageTarget() override;

    WindowHandle handle() const { return m_handle; }

protected:
    // Runs on the main thread; the default calls the handler given at
    // construction, if any. A payload the handler does not keep is freed.
    virtual void handleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam,
                               std::unique_ptr<MessagePayload> payload);

    bool event(QEvent* event) override;

private:
    MessageHandler m_handler;
    WindowHandle m_handle;
};

// Callable from any thread. False when no target has this handle any more;
// the payload is then freed at once.
bool postMessage(WindowHandle target, uint32_t message, uintptr_t wParam, intptr_t lParam,
                 std::unique_ptr<MessagePayload> payload = {});

// Posts once, after the delay (at once when it is 0 or less). Callable from
// any thread. False when the target is already gone; a target that vanishes
// during the delay loses the message and its payload is freed.
bool postMessageDelayed(WindowHandle target, uint32_t message, uintptr_t wParam, intptr_t lParam, int delayMs,
                        std::unique_ptr<MessagePayload> payload = {});

} // namespace platform
