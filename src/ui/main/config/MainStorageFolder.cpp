#include "ui/main/config/MainStorageFolder.h"
#include "ui/main/config/MainSettingsHandlers.h"

#include "foundation/LibGenFolderTrees.h"
#include "foundation/Logs.h"
#include "platform/DirWalker.h"
#include "platform/FileFacts.h"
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
constexpr int32_t kNoFileManagerText = 61903;
// The chooser's words for a folder that is refused.
constexpr int32_t kIncorrectPathText = 10870;
constexpr int32_t kMustBeEmptyText = 10980;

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

// The text the field held when the user came to it, or last took.
constexpr const char* kAcceptedText = "AcceptedStorageFolder";

int32_t choiceRefusal(const QString& folder)
{
    return StorageFolderChoiceRefusal(folder, platform::homeDir(), platform::workingDir());
}

void btTrashClick(TfMain& form, QObject*)
{
    QLineEdit* edit = storageEdit(form);
    if (!edit)
        return;
    const QStringList chosen = MainDesktop().ChooseFolders(&form, edit->text(), false);
    if (chosen.isEmpty())
        return;
    if (const int32_t refusal = choiceRefusal(chosen.front()); refusal != 0) {
        ShowMsgDlg(GetMessageText(refusal), mkError);
        return;
    }
    edit->setText(chosen.front());
    edit->setProperty(kAcceptedText, chosen.front());
}

void eTrashEnter(TfMain& form, QObject*)
{
    if (QLineEdit* edit = storageEdit(form))
        edit->setProperty(kAcceptedText, edit->text());
}

// A typed folder is judged as a chosen one; a refused one gives the field
// its former text back, so that nothing refused is ever saved.
void eTrashExit(TfMain& form, QObject*)
{
    QLineEdit* edit = storageEdit(form);
    if (!edit)
        return;
    const QVariant accepted = edit->property(kAcceptedText);
    const QString typed = edit->text();
    if (accepted.isValid() && typed == accepted.toString())
        return;
    const int32_t refusal = choiceRefusal(typed);
    if (refusal == 0) {
        edit->setProperty(kAcceptedText, typed);
        return;
    }
    // Put back before the message: the message takes the focus, and a
    // second end of the edit then finds nothing to judge.
    if (accepted.isValid())
        edit->setText(accepted.toString());
    ShowMsgDlg(GetMessageText(refusal), mkError);
}

void bTrashOpenExplorerClick(TfMain& form, QObject*)
{
    const QLineEdit* edit = storageEdit(form);
    const QString folder = edit ? edit->text() : QString();
    if (folder.isEmpty())
        return;
    platform::FileFacts facts;
    if (platform::readFileFacts(folder, facts, true) != 0 || !facts.isDirectory) {
        ShowMsgDlg(GetMessageText(10900, {folder}), mkError);
        return;
    }
    if (!MainDesktop().ShowInFileManager(folder)) {
        ZT_LOG_AT(ZT_SOURCE_FILE, QStringLiteral("bTrashOpenExplorerClick"), QStringLiteral("ShellExecute failed!"),
                  LOG_WARNING, folder);
        ShowMsgDlg(GetMessageText(kNoFileManagerText, {folder}), mkError);
    }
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

int32_t StorageFolderChoiceRefusal(const QString& folder, const QString& home, const QString& working)
{
    switch (StorageFolderRefusal(folder, home, working)) {
    case TStorageRefusal::Empty:
    case TStorageRefusal::Relative:
        return kIncorrectPathText;
    case TStorageRefusal::None:
        return platform::isFolderEmptyOrMissing(folder) ? 0 : kMustBeEmptyText;
    default:
        return kMustBeEmptyText;
    }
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
        {"eTrashEnter", eTrashEnter},
        {"eTrashExit", eTrashExit},
        {"bTrashOpenExplorerClick", bTrashOpenExplorerClick},
        {"bTrashEmptyClick", bTrashEmptyClick},
    });
}
