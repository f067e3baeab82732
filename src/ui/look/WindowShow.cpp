/*
 * Maps each TWindowShow value to one Qt window state and sets it in a single call, replacing
 * earlier state flags.
 */
#include "ui/look/WindowShow.h"

#include <QWidget>

void ShowWindowAs(QWidget& window, TWindowShow show)
{
    switch (show) {
    case TWindowShow::Normal:
        window.setWindowState(Qt::WindowNoState);
        break;
    case TWindowShow::Maximized:
        window.setWindowState(Qt::WindowMaximized);
        break;
    case TWindowShow::FullScreen:
        window.setWindowState(Qt::WindowFullScreen);
        break;
    }
}
