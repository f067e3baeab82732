/*
 * Divides the primary screen's logical DPI by 96, so 144 DPI gives 1.5.
 */
#include "sysinfo/SysinfoScreen.h"

#include <QGuiApplication>
#include <QScreen>

double GetDpiScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInch() / 96.0 : 1.0;
}
