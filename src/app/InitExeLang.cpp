#include "app/InitExeSequence.h"

#include "app/StartLog.h"
#include "app/StartMessages.h"
#include "settings/Lang.h"
#include "settings/LangDefault.h"
#include "settings/Settings.h"
#include "settings/StepLog.h"

#include <memory>

namespace {

// The developer code that shows missing texts as "?id?".
constexpr int32_t kShowMissingTextIds = 4179;

} // namespace

void PrepareLang()
{
    TLogStep step(QStringLiteral("InitExe"), __LINE__, QStringLiteral("PrepareLang"));
    if (GetLang())
        return;
    auto lang = std::make_shared<TLang>(GetLangDllDir(), QStringLiteral("<Zentrovo>"));
    SetLang(lang);
    lang->SetSource(ReadSetting(Settings.LangSource_F));
    if (lang->LoadDllByName(LangFileNameOf(Settings.LangDll.get())) == -1) {
        // The first language of the list serves from now on, so the next run
        // loads it without a warning.
        if (lang->GetCount() != 0 && lang->LoadDll(0))
            Settings.LangDll.set(LangBaseNameOf(lang->GetCurrentDllName()));
        const QString warning = QStringLiteral("Cannot load language dll. Default language ressource will be used!");
        START_LOG("InitExe", "PrepareLang", warning, LOG_WARNING, Settings.LangDll.get(), -1);
        StartMessages().ShowMsgDlg(warning, MsgWarning);
    }
    if (ReadSetting(Settings.DbgCode) == kShowMissingTextIds)
        lang->bShowMissingIds = true;
    START_LOG("InitExe", "PrepareLang", QStringLiteral("Lang"), LOG_INIT,
              QStringLiteral("\r\nLanguage:%1 (%2) Version:%3")
                      .arg(Settings.LangDll.get(), GetLangText(4), GetLangText(5))
                  + QStringLiteral("     Rev:%1    Date last rev.:%2").arg(GetLangText(6), GetLangText(7)),
              -1);
}
