#include "app/SettingsFileUnreadable.h"

#include "app/StartMessages.h"
#include "platform/FileNames.h"
#include "platform/RegistryStore.h"
#include "settings/Lang.h"

namespace {

// The program's own words for it, in the text table.
constexpr int32_t kUnreadableSettingsText = 62200;

} // namespace

bool SettingsFileEndsTheStart(platform::RegistryStore& store)
{
    const QString reason = store.readFailure();
    if (reason.isEmpty())
        return false;
    StartMessages().ShowMsgDlg(
        GetStartMessageText(kUnreadableSettingsText, {platform::displayName(store.filePath()), reason}), MsgError);
    return true;
}
