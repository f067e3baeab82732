#include "ui/look/TaskbarProgress.h"

#include <QGuiApplication>

#include <algorithm>

void TTaskbarProgress::Init(bool create)
{
    m_launcher.reset();
    if (!create)
        return;
    auto launcher =
        std::make_unique<platform::LauncherProgress>(QGuiApplication::desktopFileName() + QStringLiteral(".desktop"));
    if (!launcher->connected())
        return;
    // A bar left behind by an earlier run of the program goes.
    launcher->hide();
    m_launcher = std::move(launcher);
}

void TTaskbarProgress::SetTaskbarProgress(int32_t percent)
{
    if (m_launcher)
        m_launcher->show(double(std::clamp(percent, 0, 100)) / 100.0);
}

void TTaskbarProgress::Done()
{
    if (!m_launcher)
        return;
    m_launcher->hide();
    m_launcher.reset();
}
