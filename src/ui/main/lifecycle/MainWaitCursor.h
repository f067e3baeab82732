#pragma once

#include <cstdint>
#include <functional>

// One hourglass for the whole program that may be entered several times:
// it shows from the first Enter until the matching last Leave. Main thread
// only.
class TWaitCursor {
public:
    // `show` puts the hourglass up over whatever cursor is shown, `restore`
    // brings that cursor back. Without them the application's override
    // cursor is used.
    TWaitCursor();
    TWaitCursor(std::function<void()> show, std::function<void()> restore);

    void Enter();
    // A Leave without its Enter is ignored: the cursor shown before the
    // first Enter is restored once, never more.
    void Leave();
    int32_t Depth() const { return m_depth; }

private:
    std::function<void()> m_show;
    std::function<void()> m_restore;
    int32_t m_depth = 0;
};

// The program's wait cursor.
TWaitCursor& WaitCursor();

// Enters the wait cursor for the life of the object.
class TWaitCursorScope {
public:
    explicit TWaitCursorScope(TWaitCursor& cursor = WaitCursor()) : m_cursor(cursor) { m_cursor.Enter(); }
    ~TWaitCursorScope() { m_cursor.Leave(); }
    TWaitCursorScope(const TWaitCursorScope&) = delete;
    TWaitCursorScope& operator=(const TWaitCursorScope&) = delete;

private:
    TWaitCursor& m_cursor;
};
