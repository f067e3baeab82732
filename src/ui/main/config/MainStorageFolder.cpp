#include "ui/main/config/MainStorageFolder.h"
#include "ui/main/config/MainSettingsHandlers.h"

#include "foundation/LibGenFolderTrees.h"
#include "platform/DirWalker.h"
#include "platform/FileOps.h"
#include "platform/Links.h"
#include "platform/Locations.h"
#include "settings/Lang.h"
#include "ui/look/MsgDlg.h"
#include "ui/main/Main.h"
#include "ui/main/config/MainDesktop.h"

#include <QDir>
#include <QLineEdit>

#include <vector>

namespace {

// The text ids of this program's own storage messages.
constexpr int32_t kStorageRefusedText = 61901;
constexpr int32_t kStorageLeftText = 61902;

// The path with its links resolved when it exists, else as written.
QString resolved(const QString& path)
{
    QString target;
    platform::FileFacts facts;
    if (platform::resolveLinkTarget(path, target, facts) == 0)
        return target;
    return QDir::cleanPath(path);
}

// The folder is `other` or holds it.
bool reaches(const QString& folder, const QString& other)
{
    if (other.isEmpty())
        return false;
    const QString target = resolved(other);
    return target == folder || target.startsWith(folder + QLatin1Char('/'));
}

struct TStorageEntry {
    QString Path;
    bool Folder = false;
};

QLineEdit* storageEdit(TfMain& form)
{
    return form.findChild<QLineEdit*>(QStringLiteral("eTrash"));
}

void btTrashClick(TfMain& form, QObject*)
{
    QLineEdit* edit = storageEdit(form);
    if (!edit)
        return;
    const QStringList chosen = MainDesktop().ChooseFolders(&form, edit->text(), false);
    if (chosen.isEmpty())
        return;
    if (platform::isFolderEmptyOrMissing(chosen.front()))
        edit->setText(chosen.front());
    else
        ShowMsgDlg(GetMessageText(10980), mkError);
}

void bTrashOpenExplorerClick(TfMain& form, QObject*)
{
    if (const QLineEdit* edit = storageEdit(form); edit && !edit->text().isEmpty())
        MainDesktop().ShowInFileManager(edit->text());
}

void bTrashEmptyClick(TfMain& form, QObject*)
{
    const QLineEdit* edit = storageEdit(form);
    if (!edit)
        return;
    const QString folder = edit->text();
    if (StorageFolderRefusal(folder, platform::homeDir(), platform::workingDir()) != TStorageRefusal::None) {
        ShowMsgDlg(GetMessageText(kStorageRefusedText, {folder}), mkError);
        return;
    }
    if (ShowMsgDlg(GetMessageText(10898), mkConfirmation) != mrYes)
        return;
    const TStorageEmptying emptied = EmptyStorageFolder(folder);
    if (!emptied.Listed) {
        ShowMsgDlg(GetMessageText(10900, {folder}), mkError);
        ShowMsgDlg(GetMessageText(11494), mkInformation);
        return;
    }
    ShowMsgDlg(GetMessageText(11494) + QStringLiteral("\r\n\r\n") +
                   GetMessageText(kStorageLeftText, {QString::number(emptied.Left)}),
               mkInformation);
}

} // namespace

TStorageRefusal StorageFolderRefusal(const QString& folder, const QString& home, const QString& working)
{
    if (folder.trimmed().isEmpty())
        return TStorageRefusal::Empty;
    if (!folder.startsWith(QLatin1Char('/')))
        return TStorageRefusal::Relative;
    const QString target = resolved(folder);
    if (target == QStringLiteral("/"))
        return TStorageRefusal::Root;
    if (reaches(target, home))
        return TStorageRefusal::Home;
    if (reaches(target, working))
        return TStorageRefusal::WorkingFolder;
    return TStorageRefusal::None;
}

uint32_t RemoveStorageEntry(const QString& path, bool folder)
{
    return folder ? DeleteFolderTree(path, false) : platform::deleteEntry(path);
}

TStorageEmptying EmptyStorageFolder(const QString& folder, const TStorageRemover& remove)
{
    // The entries are listed first and removed afterwards, so that no
    // removal disturbs the listing; the walk enters nothing.
    std::vector<TStorageEntry> entries;
    {
        platform::DirWalker walk(resolved(folder), platform::DirWalker::RootLink::Follow);
        if (walk.openError() != 0)
            return {};
        while (walk.next() == platform::DirWalker::Event::Entry)
            entries.push_back({walk.path(), walk.isFolder() && !walk.isReparsePoint()});
    }
    TStorageEmptying result;
    result.Listed = true;
    for (const TStorageEntry& entry : entries)
        if (remove(entry.Path, entry.Folder) != 0)
            ++result.Left;
    return result;
}

void AddStorageFolderHandlers(TMainHandlerRows& handlers)
{
    AddHandlerRows(handlers, {
        {"btTrashClick", btTrashClick},
        {"bTrashOpenExplorerClick", bTrashOpenExplorerClick},
        {"bTrashEmptyClick", bTrashEmptyClick},
    });
}
