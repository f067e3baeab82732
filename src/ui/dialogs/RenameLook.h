#pragma once

// The theme as both renaming dialogs take it when they are made: the
// default font, and the message-box colours on their top panel and form.

class QWidget;

void ApplyRenameDialogLook(QWidget* form, QWidget* top);
