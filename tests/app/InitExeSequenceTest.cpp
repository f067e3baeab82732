#include "AppTestHome.h"

#include "app/InitExe.h"
#include "app/InitExeSequence.h"
#include "app/InitExeWorkingDir.h"
#include "app/LibSpec.h"
#include "app/SettingsFileUnreadable.h"
#include "app/ZentrovoFatalError.h"
#include "foundation/ExceptionEx.h"
#include "foundation/LogReadBack.h"
#include "foundation/Logs.h"
#include "platform/RegistryStore.h"
#include "settings/Lang.h"
#include "settings/LangDefault.h"
#include "settings/LangTestSupport.h"
#include "settings/Settings.h"
#include "settings/SettingsStore.h"
#include "support/FileTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <functional>
#include <stdexcept>

namespace {

using apptest::readFile;
using apptest::RecordedMessages;
using langtest::languageEntries;
using langtest::writeLanguage;

const QString kLangWarning = QStringLiteral("Cannot load language dll. Default language ressource will be used!");

// A fresh language folder and no language object, with the texts' usual mode.
void resetLanguage()
{
    SetLang(nullptr);
    QDir(GetLangDllDir()).removeRecursively();
    QDir().mkpath(GetLangDllDir());
    Settings.LangSource_F = 4;
    Settings.DbgCode = 0;
}

void writeNamed(const char* base, const QByteArray& name, const QByteArray& firstText)
{
    langtest::Entries entries = languageEntries(name, "7");
    entries[20000] = firstText;
    writeLanguage(GetLangDllDir() + u'/' + QString::fromLatin1(base) + QStringLiteral("x32.lng"), entries);
}

TEST(PrepareLang, ChoosesTheLanguageOrWarns)
{
    apptest::resetWorkingState();
    const struct {
        const char* what;
        bool french;  // LangFRx32 "Français" present
        bool german;  // LangDEx32 "Deutsch" present
        bool damaged; // a file that is no language file present
        const char* langDll;
        bool warned;
        const char* loaded; // text 20000; "" for the built-in texts
        const char* langDllAfter;
    } cases[] = {
        {"the stored language", true, true, false, "LangFR", false, "fr", "LangFR"},
        {"missing, empty folder: built-in texts", false, false, false, "LangFR", true, "", "LangFR"},
        {"missing, the first by name is taken", true, true, false, "LangIT", true, "de", "LangDE"},
        {"a damaged file is passed over", true, false, true, "LangAA", true, "fr", "LangFR"},
    };
    for (const auto& c : cases) {
        resetLanguage();
        if (c.french)
            writeNamed("LangFR", "Fran\xC3\xA7" "ais", "fr");
        if (c.german)
            writeNamed("LangDE", "Deutsch", "de");
        if (c.damaged)
            apptest::writeFile(GetLangDllDir() + QStringLiteral("/LangAAx32.lng"), "not a language file");
        Settings.LangDll.set(QString::fromLatin1(c.langDll));
        RecordedMessages messages;
        PrepareLang();
        ASSERT_NE(GetLang(), nullptr) << c.what;
        EXPECT_EQ(messages.dialogs.size(), c.warned ? 1 : 0) << c.what;
        if (c.warned && !messages.dialogs.isEmpty()) {
            EXPECT_EQ(messages.dialogs[0].first, kLangWarning);
            EXPECT_EQ(messages.dialogs[0].second, MsgWarning);
        }
        EXPECT_EQ(GetLangText(20000), QString::fromLatin1(c.loaded)) << c.what;
        EXPECT_EQ(GetLangText(4), c.loaded[0] ? GetLang()->GetLanguageName(GetLang()->GetCurrentIndex())
                                              : QStringLiteral("English"))
            << c.what;
        EXPECT_EQ(Settings.LangDll.get(), QString::fromLatin1(c.langDllAfter)) << c.what;
    }
    SetLang(nullptr);
}

TEST(PrepareLang, LogsItsStepWarningAndLanguage)
{
    apptest::resetWorkingState();
    resetLanguage();
    writeNamed("LangDE", "Deutsch", "de");
    apptest::writeFile(GetLangDllDir() + QStringLiteral("/LangAAx32.lng"), "not a language file");
    Settings.LangDll.set(QStringLiteral("LangXX"));
    Settings.DbgCode = 4179;
    TAppContext app;
    PrepareLogsStep1(app, TLogStartKeys{3, true});
    RecordedMessages messages;
    PrepareLang();
    EXPECT_EQ(GetLangText(54321), QStringLiteral("?54321?")) << "the developer code shows missing texts";
    const auto text = logtest::logText(readFile(GetWorkingDir() + QStringLiteral("/Logs.dat")));
    ShutdownAppContext(app);
    SetLang(nullptr);
    Settings.DbgCode = 0;
    ASSERT_TRUE(text.has_value());
    const qsizetype begin = text->indexOf(QStringLiteral("Fct:\"PrepareLang\"\r\nDesc: Begin Step"));
    const qsizetype damaged = text->indexOf(QStringLiteral("LangAAx32.lng"), begin);
    const qsizetype warning = text->indexOf(kLangWarning);
    const qsizetype lang = text->indexOf(
        QStringLiteral("Desc: Lang\r\nDump: [\r\n\r\nLanguage:LangDE (Deutsch) Version:13.004     Rev:1    Date last "
                       "rev.:2026/05/01"));
    const qsizetype end = text->indexOf(QStringLiteral("Fct:\"PrepareLang\"\r\nDesc: End Step"));
    ASSERT_GT(damaged, begin) << "named after the step begins";
    EXPECT_GT(text->lastIndexOf(QStringLiteral("[Warning]"), damaged), text->lastIndexOf(QStringLiteral("[Init]"), damaged))
        << "the damaged file is named in a Warning";
    EXPECT_LT(damaged, warning);
    EXPECT_GT(text->lastIndexOf(QStringLiteral("[Warning]"), warning), text->lastIndexOf(QStringLiteral("[Init]"), warning));
    EXPECT_LT(warning, lang);
    EXPECT_LT(lang, end);
}

TEST(StartUp, NumStartsCountsThisStart)
{
    apptest::resetWorkingState();
    LoadSettingsForStart();
    EXPECT_EQ(Settings.NumStarts.load(), 1) << "a first start";
    RegistrySaveStep1();
    Settings.NumStarts = 41;
    LoadSettingsForStart();
    EXPECT_EQ(Settings.NumStarts.load(), 2) << "the stored count, not the one in memory";
}

TEST(StartUp, OneInstanceAtATime)
{
    apptest::resetWorkingState();
    RecordedMessages messages;
    TAppContext first;
    ASSERT_FALSE(CheckSingleInstance(first));
    EXPECT_NE(first.MutexHandle, nullptr);
    EXPECT_TRUE(SingleInstanceLockPath().startsWith(GetWorkingDir() + u'/'));

    TAppContext second;
    EXPECT_TRUE(CheckSingleInstance(second));
    EXPECT_EQ(second.MutexHandle, nullptr);
    ASSERT_EQ(messages.dialogs.size(), 1);
    EXPECT_EQ(messages.dialogs[0].first, GetAlreadyRunningText());
    EXPECT_EQ(messages.dialogs[0].second, MsgWarning);

    ShutdownAppContext(first);
    EXPECT_EQ(first.MutexHandle, nullptr);
    TAppContext third;
    EXPECT_FALSE(CheckSingleInstance(third)) << "given back at shutdown";
    ShutdownAppContext(third);
}

// A start with a runtime folder and one without (a run from cron) meet the
// same lock, and the fresh-install clearing of the working folder spares it.
TEST(StartUp, TheLockLiesInTheWorkingFolderWhateverTheEnvironmentAndSurvivesItsClearing)
{
    apptest::resetWorkingState();
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    TAppContext app;
    RecordedMessages messages;
    ASSERT_FALSE(CheckSingleInstance(app));
    const QString lock = SingleInstanceLockPath();
    EXPECT_TRUE(lock.startsWith(GetWorkingDir() + u'/')) << lock.toStdString();
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(SingleInstanceLockPath(), lock);
    TAppContext withoutRuntime;
    EXPECT_TRUE(CheckSingleInstance(withoutRuntime)) << "the same lock, held";
    apptest::writeFile(GetWorkingDir() + QStringLiteral("/Cache/old"), "x");
    EXPECT_EQ(DeleteWorkingDirKeepingStorage(), 0u);
    EXPECT_TRUE(QFile::exists(lock));
    EXPECT_FALSE(QFile::exists(GetWorkingDir() + QStringLiteral("/Cache")));
    TAppContext other;
    EXPECT_TRUE(CheckSingleInstance(other)) << "still held";
    ShutdownAppContext(app);
    ::setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
}

// A settings file that is there but cannot be read ends the start with an
// error that names it and the reason, in the program's own words even before
// a language is loaded (in a window: a message box; in a run nobody watches:
// its one line). A missing or sound file lets the start go on unasked.
TEST(StartUp, ASettingsFileThatCannotBeReadEndsTheStartInWords)
{
    struct Case {
        const char* what;
        std::function<void(const QString& file)> make;
        const char* reason; // null: the start goes on
    };
    const Case cases[] = {
        {"a folder", [](const QString& f) { zt::test::makeFolder(f); }, "Is a directory"},
        {"an I/O error", [](const QString& f) { zt::test::makeLink("/proc/self/mem", f); }, "Input/output error"},
        {"a link whose target is away", [](const QString& f) { zt::test::makeLink(f + ".away", f); },
         "No such file or directory"},
        {"no file", [](const QString&) {}, nullptr},
        {"a sound file", [](const QString& f) { apptest::writeFile(f, R"({"name": "", "values": [], "keys": []})"); },
         nullptr},
    };
    SetLang(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString file = folder.path() + QStringLiteral("/registry.json");
        c.make(file);
        platform::RegistryStore store(file);
        RecordedMessages messages;
        EXPECT_EQ(SettingsFileEndsTheStart(store), c.reason != nullptr);
        EXPECT_TRUE(messages.boxes.isEmpty());
        if (!c.reason) {
            EXPECT_TRUE(messages.dialogs.isEmpty());
            continue;
        }
        ASSERT_EQ(messages.dialogs.size(), 1);
        const QString& text = messages.dialogs[0].first;
        EXPECT_EQ(messages.dialogs[0].second, MsgError);
        const QString head = QStringLiteral("The settings file \"") + file + QStringLiteral("\" cannot be read: ");
        EXPECT_TRUE(text.startsWith(head))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.reason))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("nothing is saved over it"))) << text.toStdString();
    }
}

TEST(FatalError, MessageAndHeadText)
{
    const auto shown = [](const std::function<void()>& thrower) {
        try {
            thrower();
        } catch (...) {
            return LogEntryException(QStringLiteral("wWinMain"));
        }
        return QString();
    };
    const struct {
        const char* what;
        std::function<void()> thrower;
        QString message;
    } cases[] = {
        {"ExceptionEx",
         [] { throw ExceptionEx(QStringLiteral("X"), 1, QStringLiteral("f"), QStringLiteral("own"), LOG_ERROR, {}, -1); },
         QStringLiteral("own")},
        {"a standard exception", [] { throw std::runtime_error("runtime"); }, QStringLiteral("runtime")},
        {"anything else", [] { throw 42; }, QStringLiteral("Generic exception ...!")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(c.thrower), c.message) << c.what;

    SetLang(nullptr);
    EXPECT_EQ(FatalErrorBoxText(QStringLiteral("m")), QStringLiteral("An error occurred.\r\n\r\n\"m\""));
    SetLang(std::make_shared<TLang>(GetLangDllDir(), QStringLiteral("<Zentrovo>")));
    GetLang()->SetSource(4);
    EXPECT_EQ(FatalErrorBoxText(QStringLiteral("m")),
              QStringLiteral("An unexpected error occurred during program execution.\r\n\r\n\"m\""));
    RecordedMessages messages;
    ShowFatalErrorBox(QStringLiteral("m"));
    ASSERT_EQ(messages.dialogs.size(), 1);
    EXPECT_EQ(messages.dialogs[0].second, MsgError);
    SetLang(nullptr);
}

TEST(FatalError, EventHandlerExceptionsAreLoggedShownAndPassed)
{
    apptest::resetWorkingState();
    TAppContext app;
    PrepareLogsStep1(app, TLogStartKeys{3, true});
    RecordedMessages messages;
    EXPECT_TRUE(DeliverGuarded([] { return true; }));
    EXPECT_FALSE(DeliverGuarded([]() -> bool { throw std::runtime_error("handler failed"); }));
    EXPECT_FALSE(DeliverGuarded([]() -> bool { throw 7; }));
    const auto text = logtest::logText(readFile(GetWorkingDir() + QStringLiteral("/Logs.dat")));
    ShutdownAppContext(app);
    ASSERT_EQ(messages.dialogs.size(), 2);
    EXPECT_EQ(messages.dialogs[0], std::make_pair(QStringLiteral("handler failed"), int32_t(MsgError)));
    EXPECT_EQ(messages.dialogs[1].first, QStringLiteral("Generic exception ...!"));
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->contains(QStringLiteral("handler failed")));
    EXPECT_TRUE(text->contains(QStringLiteral("Desc: Generic exception ...!")));
}

} // namespace
