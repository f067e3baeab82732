/*
 * Connects the files grid's menu commands to the current desktop. Each handler turns the current
 * row into a file path and does nothing when the path is empty. A desktop call that answers false
 * is logged as a warning that names the handler. AddFilesMenuHandlers registers the three handlers
 * under their menu names.
 */
#include "ui/main/config/MainFilesMenu.h"
#include "ui/main/config/MainSettingsHandlers.h"

#include "foundation/Logs.h"
#include "ui/main/Main.h"
#include "ui/main/config/MainDesktop.h"
#include "ui/main/folders/MainFolderPanel.h"

#include <QTableWidget>

namespace {

void logFailure(const char* command, const QString& path)
{
    // Callers pass __func__, so the log names the handler, e.g. "miFilesOpenClick", with the path
    // as detail.
    ZT_LOG_AT(ZT_SOURCE_FILE, QLatin1String(command), QStringLiteral("ShellExecute failed!"), LOG_WARNING, path);
}

void miFilesOpenClick(TfMain& form, QObject*)
{
    const QString path = GetSelectedFilePath(form);
    // The && skips the desktop call for an empty path, so having no selection is not logged as a
    // failure.
    if (!path.isEmpty() && !MainDesktop().OpenFile(path))
        logFailure(__func__, path);
}

void miFilesExplorerClick(TfMain& form, QObject*)
{
    const QString path = GetSelectedFilePath(form);
    if (!path.isEmpty() && !MainDesktop().ShowInFileManager(path))
        logFailure(__func__, path);
}

void miFilesPropertiesClick(TfMain& form, QObject*)
{
    const QString path = GetSelectedFilePath(form);
    if (!path.isEmpty() && !MainDesktop().ShowProperties(path, &form))
        logFailure(__func__, path);
}

} // namespace

QString GetSelectedFilePath(const TfMain& form)
{
    const auto* files = form.findChild<QTableWidget*>(QStringLiteral("sgFiles"));
    // Row 0 is the grid's header.
    if (!form.FolderPanel || !files || files->currentRow() < 1)
        return {};
    // The path comes from column 0 of the current row. A row without a cell passes empty text to
    // FileOfRow.
    const QTableWidgetItem* cell = files->item(files->currentRow(), 0);
    return form.FolderPanel->FileOfRow(cell ? cell->text() : QString());
}

void AddFilesMenuHandlers(TMainHandlerRows& handlers)
{
    AddHandlerRows(handlers, {
        {"miFilesOpenClick", miFilesOpenClick},
        {"miFilesExplorerClick", miFilesExplorerClick},
        {"miFilesPropertiesClick", miFilesPropertiesClick},
    });
}
