/*
 * Shows the program's file and folder pickers and keeps asking until the user cancels or every
 * chosen name passes PickedNameKept. ChooseKeptFolder sets up a folder-only dialog and hands it to
 * ChooseKeptNames, which works out from the dialog's modes whether names must exist, runs it
 * through RunFileDialog and checks each answer. RunFileDialog goes through the runner that
 * SetFileDialogRunner stored, if any, and otherwise calls the dialog's own exec.
 */
#include "ui/look/FileDialogRunner.h"

#include "platform/FileFacts.h"
#include "platform/FileNames.h"
#include "settings/Lang.h"
#include "ui/look/MsgDlg.h"

#include <QFileDialog>

#include <algorithm>

namespace {

// Empty until a runner is installed. An empty std::function is false, so RunFileDialog falls back
// to exec.
TFileDialogRunner gRunner;

constexpr int32_t kIncorrectPathText = 10870;

bool NameThere(const QString& path)
{
    platform::FileFacts facts;
    // Only a zero result counts as the name being present. Any other result means absent.
    return platform::readFileFacts(path, facts, false) == 0;
}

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

bool PickedNameKept(const QString& path, bool mustExist)
{
    if (!path.startsWith(u'/') || path.contains(QChar::ReplacementCharacter))
        return false;
    // For a name to save under, the name itself may be new, so the folder it sits in is checked
    // instead. The folder is taken from the name's bytes and turned back into a name.
    return NameThere(mustExist ? path : platform::nameFromBytes(platform::folderOfPath(platform::nameToBytes(path))));
}

QStringList ChooseKeptNames(QFileDialog& dialog)
{
    // Only a name to save under may be new.
    const bool mustExist = dialog.acceptMode() == QFileDialog::AcceptOpen && dialog.fileMode() != QFileDialog::AnyFile;
    // Runs until the user cancels or accepts, with every name passing the check.
    for (;;) {
        if (RunFileDialog(dialog) != QDialog::Accepted)
            return {};
        const QStringList chosen = dialog.selectedFiles();
        // An accepted dialog that selected nothing is treated like a cancel.
        if (chosen.isEmpty())
            return {};
        if (std::all_of(chosen.begin(), chosen.end(),
                        [&](const QString& path) { return PickedNameKept(path, mustExist); }))
            return chosen;
        // The message is shown, and then the loop shows the same dialog again.
        ShowMsgDlg(GetMessageText(kIncorrectPathText), mkError);
    }
}

QString ChooseKeptFolder(QWidget* owner, const QString& caption, const QString& start)
{
    QFileDialog dialog(owner, caption, start);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    const QStringList chosen = ChooseKeptNames(dialog);
    // Takes the first name if there are several.
    return chosen.isEmpty() ? QString() : chosen.front();
}
