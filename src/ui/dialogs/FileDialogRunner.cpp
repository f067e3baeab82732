/*
 * Holds one process-wide picker runner. With none installed, a picker runs through
 * QFileDialog::exec, and its first selected file is the choice.
 */
#include "ui/dialogs/FileDialogRunner.h"

#include <QFileDialog>

namespace {

TFileDialogRunner gRunner;

} // namespace

void SetFileDialogRunner(TFileDialogRunner runner)
{
    gRunner = std::move(runner);
}

int RunFileDialog(QFileDialog& dialog)
{
    return gRunner ? gRunner(dialog) : dialog.exec();
}

QString ChosenPath(const QFileDialog& dialog)
{
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.front();
}
