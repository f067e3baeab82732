#include "ui/main/folders/MainFolderShell.h"

#include "platform/FileUrl.h"
#include "ui/look/FileDialogRunner.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QUrl>

namespace {

// Every byte of the name survives the trip to the other program.
QUrl urlOf(const QString& path)
{
    return QUrl::fromEncoded(platform::fileUrl(path));
}

} // namespace

void TDesktopFolderShell::OpenFolder(const QString& path)
{
    QDesktopServices::openUrl(urlOf(path));
}

void TDesktopFolderShell::OpenFile(const QString& path)
{
    QDesktopServices::openUrl(urlOf(path));
}

void TDesktopFolderShell::SetClipboardText(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

bool TDesktopFolderShell::ChooseFiles(QStringList& files)
{
    // The dialog lives on the stack: it is gone whichever way it closes.
    // No name filter: files without an extension are as common as the rest.
    QFileDialog dialog(m_owner);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    files = ChooseKeptNames(dialog);
    return !files.isEmpty();
}
