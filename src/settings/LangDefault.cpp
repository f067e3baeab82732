/*
 * Picks language defaults from a built-in table before any language file is read. choiceFor
 * searches kLanguages by primary language identifier and falls back to kEnglish. The default file
 * name and the already-running message both come from the chosen row. The folder and package paths
 * and the file-name suffix conversions are built from fixed parts.
 */
#include "settings/LangDefault.h"

#include "platform/Locations.h"
#include "settings/LangFile.h"
#include "settings/ProgramKey.h"
#include "sysinfo/SysinfoLanguage.h"

#include <algorithm>

namespace {

struct LanguageChoice {
    uint32_t PrimaryLanguage;
    const char* BaseName;
    const char* Running;  // UTF-8
    const char* OneOnly;  // UTF-8
};

constexpr LanguageChoice kEnglish = {9, "LangEN", "ZTV has already started.",
                                     "Only one instance at a time can be executed."};

constexpr LanguageChoice kLanguages[] = {
    {7, "LangDE", "ZTV wird bereits ausgeführt.", "Es kann jeweils nur eine Instanz ausgeführt werden."},
    {10, "LangES", "ZTV ya se inició.", "Solo una instancia se puede ejecutar a la vez."},
    {12, "LangFR", "ZTV est déjà démarré.", "Une seule instance peut être exécutée à la fois."},
    {16, "LangIT", "ZTV si è appena avviato,", "È possibile eseguire una sola istanza per volta."},
    {17, "LangJP", "ZTV は既に起動しています。", "同時に実行できるインスタンスは 1 つだけです。"},
    {18, "LangKO", "ZTV가 이미 시작되었습니다.", "한 번에 하나의 인스턴스만 실행할 수 있습니다."},
    {19, "LangNL", "ZTV is al gestart.", "Een exemplaar kan tegelijkertijd worden uitgevoerd."},
    {21, "LangPL", "ZTV został już uruchomiony.", "Jednocześnie może działać tylko jedna instancja."},
    {22, "LangPT", "O ZTV já está em execução.", "Apenas uma instância pode ser executada de cada vez."},
    {25, "LangRU", "ZTV уже запущен.", "Одновременно может работать только один экземпляр."},
};

const LanguageChoice& choiceFor(uint32_t primaryLanguage)
{
    for (const LanguageChoice& choice : kLanguages) {
        if (choice.PrimaryLanguage == primaryLanguage)
            return choice;
    }
    // kEnglish is not in kLanguages, so 9 and every identifier not listed end here.
    return kEnglish;
}

// Built once from kLangFileSuffix and shared by both name conversions below.
const QString kSuffix = QString::fromLatin1(kLangFileSuffix);

} // namespace

QString GetDefaultLangDll(uint32_t primaryLanguage, uint32_t /*subLanguage*/)
{
    return QString::fromLatin1(choiceFor(primaryLanguage).BaseName);
}

QString AlreadyRunningTextFor(uint32_t primaryLanguage)
{
    const LanguageChoice& choice = choiceFor(primaryLanguage);
    return QString::fromUtf8(choice.Running) + QStringLiteral("\r\n\r\n") + QString::fromUtf8(choice.OneOnly);
}

QString GetAlreadyRunningText()
{
    int32_t primary = 0;
    // `primary` starts at 0, which matches no row, so English is used unless GetUILanguageText
    // sets a listed identifier.
    GetUILanguageText(&primary);
    return AlreadyRunningTextFor(uint32_t(primary));
}

QString GetLangDllDir()
{
    return platform::workingDir() + QStringLiteral("/Exe/") + ProgramVersionText() + QStringLiteral("/Lang/x32");
}

QString GetLangLibPath()
{
    return platform::installDir() + QStringLiteral("/Lang_x32.lib");
}

QString LangFileNameOf(const QString& baseName)
{
    return baseName + kSuffix;
}

QString LangBaseNameOf(const QString& fileName)
{
    // Drops as many trailing characters as the suffix has, whatever they are: "LangDEx32.lng"
    // gives "LangDE", and a name shorter than the suffix gives "".
    return fileName.chopped(std::min(fileName.size(), kSuffix.size()));
}
