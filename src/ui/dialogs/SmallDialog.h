#pragma once

// What the small modal result dialogs share: the theme's look, buttons at
// their designed places, and their keys. No button answers to Escape, so it
// does nothing; Enter presses the default button whatever has the focus;
// the close box, where there is one, cancels (modal result 2).

#include <QDialog>

class QPushButton;

class TSmallDialog : public QDialog {
public:
    TSmallDialog(QWidget* owner, Qt::WindowFlags flags);

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// A push button at its place that Enter presses only as the default button.
QPushButton* MakeDialogButton(QWidget* parent, const char* name, const QRect& place);

// The theme's DefaultFont on the form (`fallbackFont`, a theme font text,
// when the theme has none), and the message box's colours on the top panel
// and the form.
void ApplySmallDialogLook(QWidget* form, QWidget* top, const QString& fallbackFont);
