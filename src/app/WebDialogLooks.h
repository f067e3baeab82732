#pragma once

class QWidget;

// The looks the web service's two dialogs share with the message dialog:
// Tahoma 8 pt, then the theme's dialog font, and the theme's top and bottom
// colours.
void ApplyWebDialogLooks(QWidget* form, QWidget* top);
