/*
 * Supplies the process-wide TMainDesktop. TRealDesktop passes each request to library or platform
 * helpers and to Qt file dialogs, and a function-local unique_ptr holds whichever desktop is
 * current. MainDesktop creates the real one on first use, or after a null was set, so it always
 * returns an object. SetMainDesktop replaces the current desktop, and the previous object is
 * destroyed by the assignment.
 */
#include "ui/main/config/MainDesktop.h"

#include "foundation/LibGenLinks.h"
#include "platform/FileManagerShow.h"
#include "ui/look/FileDialogRunner.h"
#include "ui/results/ScanGridProperties.h"

#include <QAbstractItemView>
#include <QFileDialog>

namespace {

class TRealDesktop : public TMainDesktop {
public:
    bool OpenFile(const QString& path) override
    {
        // The library answers true when the hand-over failed.
        return !ExeDefaultProgramForFile(path, true);
    }
    bool ShowInFileManager(const QString& path) override { return platform::showInFileManager(path); }
    // Always reports success, because ShowItemProperties returns no result to check.
    bool ShowProperties(const QString& path, QWidget* owner) override
    {
        ShowItemProperties(path, owner);
        return true;
    }
    QStringList ChooseFolders(QWidget* owner, const QString& start, bool several) override
    {
        // The desktop's own folder dialogs pick one folder only, so a dialog
        // that picks several is Qt's own.
        QFileDialog dialog(owner);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (several) {
            // The native dialog is turned off here. The extended selection set just below is
            // applied to the QAbstractItemView children that findChildren finds in the dialog.
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            for (auto* view : dialog.findChildren<QAbstractItemView*>())
                view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        }
        if (!start.isEmpty())
            dialog.setDirectory(start);
        return ChooseKeptNames(dialog);
    }
    QStringList ChooseFiles(QWidget* owner) override
    {
        QFileDialog dialog(owner);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        return ChooseKeptNames(dialog);
    }
};

std::unique_ptr<TMainDesktop>& current()
{
    // Empty until MainDesktop or SetMainDesktop first fills it.
    static std::unique_ptr<TMainDesktop> desktop;
    return desktop;
}

} // namespace

TMainDesktop& MainDesktop()
{
    if (!current())
        current() = std::make_unique<TRealDesktop>();
    return *current();
}

void SetMainDesktop(std::unique_ptr<TMainDesktop> desktop)
{
    current() = std::move(desktop);
}
