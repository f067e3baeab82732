#pragma once

// Runs the program's file and folder pickers. A picker is a QFileDialog the
// caller sets up (folder, name, mode); the runner shows it modally, and
// tests install one that answers in the user's place.
//
// A picker hands back names Qt decoded as UTF-8: a name whose bytes are not
// UTF-8 comes back with U+FFFD, which is another name, so a job would write
// into another folder than the one chosen. Such a choice is refused in words
// and the picker shown again; the names kept are the ones the user chose.

#include <QString>
#include <QStringList>

#include <functional>

class QFileDialog;
class QWidget;

// QDialog::Accepted when the user chose, with the choice in the dialog's
// selected files.
using TFileDialogRunner = std::function<int(QFileDialog&)>;
void SetFileDialogRunner(TFileDialogRunner runner);
int RunFileDialog(QFileDialog& dialog);

// The choice of an accepted picker ("" when it holds none).
QString ChosenPath(const QFileDialog& dialog);

// Whether a picker's answer is the very name the user chose: no U+FFFD in
// it, and there on the disk as it stands (`mustExist`: a folder or an
// existing file), else its folder there (a name to save under).
bool PickedNameKept(const QString& path, bool mustExist);

// Shows the picker until the user cancels (no names) or chooses names that
// are all kept; each choice that is not is refused with text 10870 first.
// The dialog's mode tells whether its names must exist.
QStringList ChooseKeptNames(QFileDialog& dialog);

// One folder through a folder picker that starts in `start`: "" when the
// user cancels.
QString ChooseKeptFolder(QWidget* owner, const QString& caption, const QString& start = QString());
