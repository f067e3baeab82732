/*
 * Runs one export of the results grid around WriteExport. A begin line is logged, and the grid's
 * repainting is held while the file is written. Any exception is caught and turned into
 * kExportThrew. The outcome is then logged and, outside command-line scans, shown in a message.
 * ExportFailureText turns the same code back into words, and AskExportPath supplies the path
 * beforehand through the save dialog and the program's own overwrite question.
 */
#include "ui/results/ScanGridExportRun.h"

#include "foundation/Logs.h"
#include "foundation/widgets/LibGenWidgets.h"
#include "platform/WinErrors.h"
#include "settings/Lang.h"
#include "ui/look/FileDialogRunner.h"
#include "ui/look/MsgDlg.h"

#include <QFileDialog>
#include <QWidget>

namespace {

constexpr int32_t kMsgDlgError = 1;
constexpr int32_t kMsgDlgInformation = 2;
// Not a system error: the code of a failed function, for an export that
// threw.
constexpr uint32_t kExportThrew = 31;

// Every export log line goes under ScanGrid with the format's function name; callers pass -1 as
// the code on lines that carry no error.
void exportLog(TExportFormat format, const QString& message, int32_t level, const QString& dump, int32_t code)
{
    ZT_LOG_AT(QStringLiteral("ScanGrid"), ExportFunctionName(format), message, level, dump, code);
}

// The grid repaints once the run leaves, however it leaves.
class RedrawHold {
public:
    // A null grid is allowed: no lock is taken and the destructor releases none. Copying is
    // deleted, so each lock is released exactly once.
    explicit RedrawHold(QWidget* grid)
        : m_grid(grid)
    {
        if (m_grid)
            RedrawLockOn(m_grid);
    }
    ~RedrawHold()
    {
        if (m_grid)
            RedrawLockOff(m_grid);
    }
    RedrawHold(const RedrawHold&) = delete;
    RedrawHold& operator=(const RedrawHold&) = delete;

private:
    QWidget* m_grid;
};

} // namespace

QString ExportFunctionName(TExportFormat format)
{
    switch (format) {
    case TExportFormat::Csv:
        return QStringLiteral("ExportCSV");
    case TExportFormat::Html:
        return QStringLiteral("ExportHTML");
    case TExportFormat::Xml:
        return QStringLiteral("ExportXML");
    default:
        return QStringLiteral("ExportJSON");
    }
}

uint32_t RunExport(const TExportRun& run, const QString& path)
{
    exportLog(run.Format, QStringLiteral("Begin Export"), LOG_INFO, path, -1);
    TExportOptions options = run.Options;
    // The caller's options are copied, so adding this callback leaves run.Options untouched.
    options.OnReplacedCharacters = [&run](const QString& text) {
        exportLog(run.Format, QStringLiteral("Characters the format cannot hold written as U+FFFD"), LOG_WARNING,
                  text, -1);
    };
    uint32_t code = 0;
    try {
        // The hold lives inside the try, so unwinding releases the redraw lock before the catch
        // logs, and in every case before the closing message is shown.
        const RedrawHold hold(run.Grid);
        code = WriteExport(run.Format, run.Groups, path, options);
    } catch (...) {
        LogCaughtException(QStringLiteral("ScanGrid"), __LINE__, ExportFunctionName(run.Format),
                           QStringLiteral("Export failed"));
        code = kExportThrew;
    }
    // The closing message depends on the code, but the End Export line is logged on both paths.
    if (code != 0) {
        exportLog(run.Format, QStringLiteral("End Export faild!"), LOG_WARNING, path, int32_t(code));
        if (!run.CmdLineScan)
            ShowMsgDlg(GetMessageText(11288), kMsgDlgError);
    } else if (!run.CmdLineScan) {
        ShowMsgDlg(GetMessageText(11495), kMsgDlgInformation);
    }
    exportLog(run.Format, QStringLiteral("End Export"), LOG_INFO, QString(), -1);
    return code;
}

QString ExportFailureText(uint32_t code)
{
    return code == kExportThrew ? QStringLiteral("the export stopped on an unexpected error")
                                : platform::winErrorText(code);
}

// The table is indexed by the enum's integer value, so its rows must stay in TExportFormat's
// order: Csv, Html, Xml, Json. The dialog's own overwrite prompt is off because ConfirmOverwrite
// asks afterwards, and only the first chosen name is used.
QString AskExportPath(TExportFormat format, QWidget* owner)
{
    struct Dialog {
        const char* Suffix;
        const char* Filters;
    };
    static const Dialog dialogs[] = {
        {"csv", "Excel (*.csv);;Text Files (*.txt);;All Files (*)"},
        {"html", "HTML (*.html *.htm);;All Files (*)"},
        {"xml", "XML (*.xml);;All Files (*)"},
        {"json", "JSON (*.json);;All Files (*)"},
    };
    const Dialog& d = dialogs[int(format)];
    QFileDialog dialog(owner ? owner->window() : nullptr);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(QString::fromLatin1(d.Suffix));
    dialog.setNameFilters(QString::fromLatin1(d.Filters).split(QStringLiteral(";;")));
    const QStringList chosen = ChooseKeptNames(dialog);
    if (chosen.isEmpty())
        return {};
    return ConfirmOverwrite(chosen.front()) ? chosen.front() : QString();
}
