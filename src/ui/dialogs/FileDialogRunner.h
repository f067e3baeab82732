#pragma once

// Runs the file and folder pickers of the result dialogs. A picker is a
// QFileDialog the dialog sets up (folder, name, mode); the runner shows it
// modally, and tests install one that answers in the user's place.

#include <QString>

#include <functional>

class QFileDialog;

// QDialog::Accepted when the user chose, with the choice in the dialog's
// selected files.
using TFileDialogRunner = std::function<int(QFileDialog&)>;
void SetFileDialogRunner(TFileDialogRunner runner);
int RunFileDialog(QFileDialog& dialog);

// The choice of an accepted picker ("" when it holds none).
QString ChosenPath(const QFileDialog& dialog);
