#include "ui/main/lifecycle/MainWaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

#include <utility>

TWaitCursor::TWaitCursor()
    : TWaitCursor([] { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); },
                  [] { QGuiApplication::restoreOverrideCursor(); })
{
}

TWaitCursor::TWaitCursor(std::function<void()> show, std::function<void()> restore)
    : m_show(std::move(show))
    , m_restore(std::move(restore))
{
}

void TWaitCursor::Enter()
{
    // The override cursors stack: only the outermost Enter pushes one.
    if (m_depth++ == 0 && m_show)
        m_show();
}

void TWaitCursor::Leave()
{
    if (m_depth == 0)
        return;
    if (--m_depth == 0 && m_restore)
        m_restore();
}

TWaitCursor& WaitCursor()
{
    static TWaitCursor cursor;
    return cursor;
}
