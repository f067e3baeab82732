#include "RegistryTestSupport.h"
#include "support/BoundedRun.h"
#include "support/FileTree.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <sys/resource.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using zt::test::makeFile;
using zt::test::readFile;
using Access = Registry::Access;

// What a fresh start of the program finds under `path`, as -1 when the value
// or its key is not there.
int32_t onDisk(const QString& file, const QString& path, const QString& name)
{
    platform::RegistryStore next(file);
    Registry reg(Access::Read, next);
    if (!reg.openKey(path, false) || !reg.valueExists(name))
        return -1;
    return reg.readInt32(name);
}

// Collects the store's warnings for the life of the object.
struct CapturedWarnings {
    QStringList texts;
    CapturedWarnings()
    {
        platform::setRegistryWarningSink([this](const QString& text) { texts.append(text); });
    }
    ~CapturedWarnings() { platform::setRegistryWarningSink(nullptr); }
};

TEST_F(RegistryFixture, ChangesReachTheDiskWhenTheKeyCloses)
{
    Registry reg(Access::All, store);
    ASSERT_TRUE(reg.openKey("Software\\Zentrovo\\Misc", true));
    reg.writeInt32("Theme", 3);
    EXPECT_EQ(onDisk(file, "Software\\Zentrovo\\Misc", "Theme"), -1);
    reg.closeKey();
    EXPECT_EQ(onDisk(file, "Software\\Zentrovo\\Misc", "Theme"), 3);

    // Opening another key closes the first; so does the end of the object.
    ASSERT_TRUE(reg.openKey("Software\\Zentrovo\\Misc", false));
    reg.writeInt32("Theme", 4);
    ASSERT_TRUE(reg.openKey("Software\\Zentrovo\\Scan", true));
    EXPECT_EQ(onDisk(file, "Software\\Zentrovo\\Misc", "Theme"), 4);
    {
        Registry other(Access::All, store);
        ASSERT_TRUE(other.openKey("Software\\Zentrovo\\Scan", false));
        other.writeInt32("Mode", 1);
    }
    EXPECT_EQ(onDisk(file, "Software\\Zentrovo\\Scan", "Mode"), 1);
}

TEST_F(RegistryFixture, WriteThroughKeysAreOnDiskBeforeTheWriteReturns)
{
    store.markWriteThrough("Software\\Zentrovo\\Crash");
    Registry crash(Access::All, store);
    ASSERT_TRUE(crash.openKey("software\\zentrovo\\CRASH\\ProcessingFiles", true));
    crash.writeInt32("/media/a.jpg", 1700000000);
    EXPECT_EQ(onDisk(file, "Software\\Zentrovo\\Crash\\ProcessingFiles", "/media/a.jpg"), 1700000000);
    EXPECT_TRUE(crash.deleteValue("/MEDIA/A.JPG"));
    EXPECT_EQ(onDisk(file, "Software\\Zentrovo\\Crash\\ProcessingFiles", "/media/a.jpg"), -1);

    // A key whose name only begins like the marked one is not covered.
    Registry near(Access::All, store);
    ASSERT_TRUE(near.openKey("Software\\Zentrovo\\CrashReports", true));
    near.writeInt32("n", 1);
    EXPECT_EQ(onDisk(file, "Software\\Zentrovo\\CrashReports", "n"), -1);

    // Deleting a key that holds the marked one is written through too.
    crash.writeInt32("/media/b.jpg", 1);
    Registry remover(Access::All, store);
    EXPECT_TRUE(remover.deleteKey("Software\\Zentrovo"));
    platform::RegistryStore next(file);
    EXPECT_FALSE(Registry(Access::Read, next).keyExists("Software\\Zentrovo"));
}

TEST(RegistryStore, CorruptFileIsSetAsideAndTheStoreStartsEmpty)
{
    const auto withValue = [](const char* value) {
        return QByteArray(R"({"name": "", "keys": [], "values": [)") + value + "]}";
    };
    struct Case {
        const char* what;
        QByteArray content;
    };
    const Case cases[] = {
        {"not JSON", "{\"name\": "},
        {"empty file", ""},
        {"not a key", "[1, 2]"},
        {"invalid UTF-8", "{\"name\": \"\xff\", \"values\": [], \"keys\": []}"},
        {"no values array", R"({"name": "", "keys": []})"},
        {"key name with a backslash",
         R"({"name": "", "values": [], "keys": [{"name": "a\\b", "values": [], "keys": []}]})"},
        {"keys differing only in case",
         R"({"name": "", "values": [], "keys": [{"name": "a", "values": [], "keys": []},
                                                  {"name": "A", "values": [], "keys": []}]})"},
        {"unknown type", withValue(R"({"name": "v", "type": "REG_LINK", "data": ""})")},
        {"DWORD above 32 bits", withValue(R"({"name": "v", "type": "REG_DWORD", "data": 4294967296})")},
        {"negative DWORD", withValue(R"({"name": "v", "type": "REG_DWORD", "data": -1})")},
        {"fractional DWORD", withValue(R"({"name": "v", "type": "REG_DWORD", "data": 1.5})")},
        {"DWORD as text", withValue(R"({"name": "v", "type": "REG_DWORD", "data": "1"})")},
        {"QWORD not decimal", withValue(R"({"name": "v", "type": "REG_QWORD", "data": "0x10"})")},
        {"QWORD above 64 bits", withValue(R"({"name": "v", "type": "REG_QWORD", "data": "18446744073709551616"})")},
        {"bad base64", withValue(R"({"name": "v", "type": "REG_BINARY", "data": "@@@"})")},
        {"MULTI_SZ holding a number", withValue(R"({"name": "v", "type": "REG_MULTI_SZ", "data": ["a", 1]})")},
        {"values differing only in case", withValue(R"({"name": "v", "type": "REG_SZ", "data": ""},
                                                       {"name": "V", "type": "REG_SZ", "data": ""})")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zt::test::TempHome home;
        const QString folder = home.path() + "/config";
        const QString file = folder + "/registry.json";
        QDir().mkpath(folder);
        makeFile(file, c.content);

        CapturedWarnings warnings;
        platform::RegistryStore store(file);
        Registry reg(Access::All, store);
        EXPECT_FALSE(reg.openKey("", false) && !reg.getKeyNames().isEmpty());

        const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        ASSERT_EQ(entries.size(), 1) << entries.join(", ").toStdString();
        const QRegularExpressionMatch match =
            QRegularExpression(R"(^registry\.json\.corrupt-(\d{8}-\d{6})$)").match(entries[0]);
        ASSERT_TRUE(match.hasMatch()) << entries[0].toStdString();
        QDateTime stamp = QDateTime::fromString(match.captured(1), "yyyyMMdd-HHmmss");
        stamp.setTimeSpec(Qt::UTC);
        EXPECT_LT(std::abs(stamp.secsTo(QDateTime::currentDateTimeUtc())), 120);
        EXPECT_EQ(readFile(folder + "/" + entries[0]), c.content);
        ASSERT_EQ(warnings.texts.size(), 1);
        EXPECT_TRUE(warnings.texts[0].contains(file)) << warnings.texts[0].toStdString();

        // The store works on: the next save writes a sound file.
        ASSERT_TRUE(reg.openKey("Software", true));
        reg.writeInt32("v", 1);
        reg.closeKey();
        EXPECT_EQ(onDisk(file, "Software", "v"), 1);
    }
}

TEST_F(RegistryFixture, EightThreadsWritingAtOnceLoseNothing)
{
    constexpr int kThreads = 8;
    constexpr int kOwnValues = 50;
    constexpr int kSharedValues = 25;
    constexpr int kShortOperations = 10;
    store.markWriteThrough("Software\\Zentrovo\\Crash");
    // One accessor shared by every thread, as the crash lists are.
    Registry shared(Access::All, store);
    ASSERT_TRUE(shared.openKey("Software\\Zentrovo\\Crash\\ProcessingFiles", true));

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            Registry own(Access::All, store);
            own.openKey(QStringLiteral("Software\\Zentrovo\\Thread%1").arg(t), true);
            for (int i = 0; i < kOwnValues; ++i) {
                own.writeInt32(QStringLiteral("v%1").arg(i), t * 1000 + i);
                if (i < kSharedValues)
                    shared.writeInt32(QStringLiteral("/t%1/f%2").arg(t).arg(i), i);
                if (i < kShortOperations) {
                    Registry once(Access::All, store);
                    once.openKey("Software\\Zentrovo\\Stats", true);
                    once.writeInt32(QStringLiteral("n%1-%2").arg(t).arg(i), i);
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // The shared key was written through: on disk without a close.
    const auto next = nextRun();
    Registry reg(Access::Read, *next);
    ASSERT_TRUE(reg.openKey("Software\\Zentrovo\\Crash\\ProcessingFiles", false));
    EXPECT_EQ(reg.getValueNames().size(), kThreads * kSharedValues);
    ASSERT_TRUE(reg.openKey("Software\\Zentrovo\\Stats", false));
    EXPECT_EQ(reg.getValueNames().size(), kThreads * kShortOperations);
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_TRUE(reg.openKey(QStringLiteral("Software\\Zentrovo\\Thread%1").arg(t), false));
        ASSERT_EQ(reg.getValueNames().size(), kOwnValues);
        for (int i = 0; i < kOwnValues; ++i)
            EXPECT_EQ(reg.readInt32(QStringLiteral("v%1").arg(i)), t * 1000 + i);
    }
}

TEST(RegistryStore, FailedSaveThrowsWhereTheFolderCannotBeMade)
{
    zt::test::TempHome home;
    const QString blocker = home.path() + "/blocker";
    makeFile(blocker, "a file, not a folder");
    platform::RegistryStore store(blocker + "/registry.json");
    Registry reg(Access::All, store);
    ASSERT_TRUE(reg.openKey("Software", true));
    reg.writeInt32("v", 1);
    try {
        reg.closeKey();
        ADD_FAILURE() << "the save did not fail";
    } catch (const RegistryError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(blocker)) << error.what();
    }
    EXPECT_EQ(readFile(blocker), "a file, not a folder");
}

// Tests run as root, for whom no folder is read-only: a file-size limit
// makes the write of the new file fail instead.
TEST_F(RegistryFixture, FailedSaveThrowsAndKeepsTheOldFile)
{
    Registry reg(Access::All, store);
    ASSERT_TRUE(reg.openKey("Software\\Zentrovo", true));
    reg.writeInt32("Old", 1);
    reg.closeKey();
    const QByteArray before = readFile(file);

    ASSERT_TRUE(reg.openKey("Software\\Zentrovo", false));
    reg.writeString("New", QString(4096, u'x'));
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 256;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        reg.closeKey();
    } catch (const RegistryError&) {
        threw = true;
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(threw);
    EXPECT_EQ(readFile(file), before);
    EXPECT_EQ(QDir(platform::configDir()).entryList(QDir::Files), QStringList({"registry.json"}))
        << "no temporary file is left behind";
    EXPECT_EQ(onDisk(file, "Software\\Zentrovo", "Old"), 1);

    // The change is still held, and the next save writes it.
    store.save();
    const auto next = nextRun();
    Registry again(Access::Read, *next);
    ASSERT_TRUE(again.openKey("Software\\Zentrovo", false));
    EXPECT_EQ(again.readString("New"), QString(4096, u'x'));
}

// A disk that refuses the file (full, over a limit) costs the written-through
// bookkeeping of a running search its durability, never its progress: no
// write throws, the first failure is told once for all, the values wait in
// memory, and the next save that can be made writes them. A key's close that
// follows is refused as quietly: the refusal stands and has been told. Tests
// run as root, for whom no folder is read-only: a file-size limit makes the
// write of the new file fail as a full disk does.
TEST_F(RegistryFixture, AWriteThroughTheDiskRefusesIsToldOnceAndKeptForTheNextSave)
{
    store.markWriteThrough("Software\\Zentrovo\\Crash");
    {
        Registry reg(Access::All, store);
        ASSERT_TRUE(reg.openKey("Software\\Zentrovo\\Crash", true));
        reg.writeInt32("ScanRunning", 0);
    }
    const QByteArray before = readFile(file);
    CapturedWarnings warnings;
    rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    int thrown = 0;
    const auto counting = [&](const std::function<void()>& step) {
        try {
            step();
        } catch (const RegistryError&) {
            ++thrown;
        }
    };
    Registry crash(Access::All, store);
    counting([&] { crash.openKey("Software\\Zentrovo\\Crash\\ProcessingFiles", true); });
    for (int i = 0; i < 3; ++i)
        counting([&] { crash.writeInt32(QStringLiteral("/media/f%1.jpg").arg(i), i); });
    counting([&] { crash.deleteValue("/media/f0.jpg"); });
    counting([&] { crash.closeKey(); });
    const int bookkeepingThrown = std::exchange(thrown, 0);
    Registry asked(Access::All, store);
    counting([&] {
        asked.openKey("Software\\Zentrovo\\Misc", true);
        asked.writeInt32("Theme", 2);
        asked.closeKey();
    });
    const QString failure = store.saveFailure();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_EQ(bookkeepingThrown, 0);
    EXPECT_EQ(thrown, 0) << "a key's close while the refusal stands";
    ASSERT_EQ(warnings.texts.size(), 1) << warnings.texts.join(u'\n').toStdString();
    EXPECT_TRUE(warnings.texts[0].startsWith("Failed to save the registry file")) << warnings.texts[0].toStdString();
    EXPECT_EQ(failure, warnings.texts[0]);
    EXPECT_EQ(readFile(file), before);

    store.save();
    EXPECT_TRUE(store.saveFailure().isEmpty());
    EXPECT_EQ(onDisk(file, "Software\\Zentrovo\\Crash\\ProcessingFiles", "/media/f0.jpg"), -1);
    EXPECT_EQ(onDisk(file, "Software\\Zentrovo\\Crash\\ProcessingFiles", "/media/f2.jpg"), 2);
    EXPECT_EQ(onDisk(file, "Software\\Zentrovo\\Misc", "Theme"), 2);
    EXPECT_EQ(warnings.texts.size(), 1);
}

// A first start in a settings folder that takes no file makes its keys one
// by one, as the settings' defaults and then the window's creation store
// them. Only the first save throws, to the step that made it; the store then
// runs from memory: no later key's close (of a key a read made, of written
// values, of a removal) nor written-through value throws, everything stays
// readable, the refusal is told once, a save asked for by name still says
// it, and no file is written anywhere. Another user's read-only folder runs
// as an unprivileged user (tests may run as root, whom permission bits do
// not stop); a file-size limit stands for a full disk.
TEST(RegistryStore, AFolderThatTakesNoFileRefusesAFirstStartOnceAndKeepsTheRestInMemory)
{
    enum class Run { InProcess, OverASizeLimit, Unprivileged };
    struct Case {
        const char* what;
        Run run;
        std::function<void(const QString& folder)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"a file in the folder's place", Run::InProcess, [](const QString& f) { makeFile(f, "not a folder"); },
         "Not a directory"},
        {"another user's read-only folder", Run::Unprivileged,
         [](const QString& f) {
             zt::test::makeFolder(f);
             ASSERT_EQ(::chmod(qPrintable(f), 0555), 0);
         },
         "Permission denied"},
        {"a full disk", Run::OverASizeLimit, [](const QString& f) { zt::test::makeFolder(f); }, "File too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zt::test::TempHome home;
        const QString folder = home.path() + "/config/Zentrovo";
        c.make(folder);
        const QString file = folder + "/registry.json";
        const auto body = [&] {
            const QStringList homeBefore = zt::test::treeOf(home.path());
            CapturedWarnings warnings;
            platform::RegistryStore store(file);
            store.markWriteThrough("Software\\Zentrovo\\Crash");
            int thrown = 0;
            const auto counting = [&](const std::function<void()>& step) {
                try {
                    step();
                } catch (const RegistryError&) {
                    ++thrown;
                }
            };
            Registry settings(Access::All, store);
            counting([&] {
                settings.openKey("Software\\Zentrovo", true);
                settings.writeString("Version", "13.004 (x32)");
                settings.closeKey();
            });
            EXPECT_EQ(std::exchange(thrown, 0), 1) << "the refusal that starts it";
            Registry window(Access::All, store);
            counting([&] {
                window.openKey("Software\\Zentrovo\\Profiles", true);
                window.closeKey();
            });
            counting([&] {
                window.openKey("Software\\Zentrovo\\Profiles\\Profile 0", true);
                window.writeInt32("ScanMode", 2);
                window.closeKey();
            });
            counting([&] {
                window.openKey("Software\\Zentrovo\\Crash", true);
                window.writeInt32("ScanRunning", 1);
                window.deleteKey("Software\\Zentrovo\\Crash");
                window.openKey("Software\\Zentrovo\\Crash\\ProcessingFiles", true);
                window.writeInt32("/media/a.jpg", 1);
                window.closeKey();
            });
            counting([&] {
                Registry closing(Access::All, store);
                closing.openKey("Software\\Zentrovo\\Controls", true);
                closing.writeInt32("ShowHint", 1);
            });
            EXPECT_EQ(thrown, 0);
            Registry reader(Access::Read, store);
            EXPECT_TRUE(reader.openKey("Software\\Zentrovo", false));
            EXPECT_EQ(reader.readString("Version"), "13.004 (x32)");
            EXPECT_TRUE(reader.openKey("Software\\Zentrovo\\Profiles\\Profile 0", false));
            EXPECT_EQ(reader.readInt32("ScanMode"), 2);
            EXPECT_TRUE(reader.openKey("Software\\Zentrovo\\Crash", false));
            EXPECT_FALSE(reader.valueExists("ScanRunning")) << "removed with its key";
            EXPECT_TRUE(reader.openKey("Software\\Zentrovo\\Crash\\ProcessingFiles", false));
            EXPECT_EQ(reader.readInt32("/media/a.jpg"), 1);
            EXPECT_TRUE(reader.openKey("Software\\Zentrovo\\Controls", false));
            EXPECT_EQ(reader.readInt32("ShowHint"), 1);
            EXPECT_EQ(warnings.texts.size(), 1) << warnings.texts.join(u'\n').toStdString();
            const QString failure = store.saveFailure();
            EXPECT_TRUE(failure.startsWith("Failed to save the registry file \"" + file + "\": " + c.reason))
                << failure.toStdString();
            EXPECT_EQ(warnings.texts.value(0), failure);
            EXPECT_THROW(store.save(), RegistryError);
            EXPECT_EQ(warnings.texts.size(), 1);
            EXPECT_EQ(zt::test::treeOf(home.path()), homeBefore) << "no file written anywhere";
            return zt::test::answerUnlessFailed(0);
        };
        switch (c.run) {
        case Run::InProcess:
            body();
            break;
        case Run::OverASizeLimit: {
            rlimit saved {};
            ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
            const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = saved;
            small.rlim_cur = 64;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
            body();
            ::setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, oldHandler);
            break;
        }
        case Run::Unprivileged:
            // The folder stays root's: only the way to it is opened.
            ASSERT_EQ(::chmod(qPrintable(home.path()), 0755), 0);
            ASSERT_EQ(::chmod(qPrintable(home.path() + "/config"), 0755), 0);
            EXPECT_EQ(zt::test::withoutPrivileges(QStringList{}, body), 0);
            break;
        }
    }
}

} // namespace

// A settings file that is there but cannot be read is the user's, not a
// damaged one: it stays where and as it is, the store starts empty, no save
// writes anything over it or beside it, and the reason is kept for the start
// to tell (the store itself tells nothing). A FIFO and an oversized file run
// in a child under a time limit and a memory bound, so that a start that
// waits for a writer or reads without end fails its row; a file the user may
// not read runs as an unprivileged user (tests may run as root, whom
// permission bits do not stop).
TEST(RegistryStore, AFileThatCannotBeReadStaysAndNothingIsSavedOverIt)
{
    enum class Run { InProcess, Bounded, Unprivileged };
    struct Case {
        const char* what;
        Run run;
        std::function<void(const QString& file)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"no read permission", Run::Unprivileged, [](const QString& f) { makeFile(f, "{}", 0000); },
         "Permission denied"},
        // Reading the process's own memory at offset 0 fails, even for root.
        {"an I/O error", Run::InProcess, [](const QString& f) { zt::test::makeLink("/proc/self/mem", f); },
         "Input/output error"},
        {"a folder", Run::InProcess, [](const QString& f) { zt::test::makeFolder(f); }, "Is a directory"},
        {"a FIFO", Run::Bounded, [](const QString& f) { ASSERT_EQ(::mkfifo(qPrintable(f), 0600), 0); },
         "not a regular file"},
        {"a symbolic link to nothing", Run::InProcess,
         [](const QString& f) { zt::test::makeLink(f + ".away/registry.json", f); }, "No such file or directory"},
        {"a chain of two links to nothing", Run::InProcess,
         [](const QString& f) {
             zt::test::makeLink("registry.json.hop", f);
             zt::test::makeLink(f + ".away/registry.json", f + ".hop");
         },
         "No such file or directory"},
        {"a link to itself", Run::InProcess, [](const QString& f) { zt::test::makeLink("registry.json", f); },
         "Too many levels of symbolic links"},
        {"a sparse file of a gigabyte", Run::Bounded,
         [](const QString& f) {
             makeFile(f, "{}");
             ASSERT_EQ(::truncate(qPrintable(f), off_t(1) << 30), 0);
         },
         "larger than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zt::test::TempHome home;
        const QString folder = home.path() + "/config";
        const QString file = folder + "/registry.json";
        QDir().mkpath(folder);
        c.make(file);
        const auto body = [&] {
            const std::string before = zt::test::entryFingerprint(file);
            const std::string entries = zt::test::treeOf(folder).join(", ").toStdString();
            CapturedWarnings warnings;
            platform::RegistryStore store(file);
            const QString failure = store.readFailure();
            EXPECT_TRUE(failure.contains(c.reason)) << failure.toStdString();
            Registry reg(Access::All, store);
            EXPECT_FALSE(reg.keyExists("Software"));
            EXPECT_TRUE(reg.openKey("Software\\Zentrovo", true));
            reg.writeInt32("v", 1);
            EXPECT_THROW(reg.closeKey(), RegistryError);
            EXPECT_THROW(store.save(), RegistryError);
            EXPECT_TRUE(store.saveFailure().contains(file)) << store.saveFailure().toStdString();
            EXPECT_TRUE(warnings.texts.isEmpty()) << warnings.texts.join(u'\n').toStdString();
            EXPECT_EQ(zt::test::entryFingerprint(file), before);
            EXPECT_EQ(zt::test::treeOf(folder).join(", ").toStdString(), entries);
            return zt::test::answerUnlessFailed(0);
        };
        switch (c.run) {
        case Run::InProcess:
            body();
            break;
        case Run::Bounded: {
            const zt::test::BoundedOutcome outcome =
                zt::test::runBounded(body, zt::test::kHostileTimeLimit, zt::test::kHostileMemoryBoundKiB);
            EXPECT_TRUE(outcome.Passed()) << outcome.Describe();
            break;
        }
        case Run::Unprivileged:
            EXPECT_EQ(zt::test::withoutPrivileges(home.path(), body), 0);
            break;
        }
    }
}

// A settings file kept as a symbolic link (a dotfiles folder, perhaps through
// a chain of links) is saved where the links lead: every link stays as it
// was, the file at the end holds the new settings, and neither folder keeps
// a temporary file.
TEST(RegistryStore, ALinkedFileIsSavedWhereItLeadsAndTheLinksStay)
{
    struct Case {
        const char* what;
        // Makes the links at `file` and answers them, the first one first.
        std::function<QStringList(const QString& file, const QString& target)> link;
    };
    const Case cases[] = {
        {"a link into a dotfiles folder",
         [](const QString& file, const QString& target) {
             zt::test::makeLink(target, file);
             return QStringList{file};
         }},
        {"a chain of two links, the first relative",
         [](const QString& file, const QString& target) {
             const QString hop = file.section(u'/', 0, -3) + "/dotfiles/zentrovo.json";
             zt::test::makeLink("../dotfiles/zentrovo.json", file);
             zt::test::makeLink(target, hop);
             return QStringList{file, hop};
         }},
    };
    const QByteArray sound =
        R"({"name": "", "values": [], "keys": [{"name": "Software", "keys": [], "values": [)"
        R"({"name": "v", "type": "REG_DWORD", "data": 1}]}]})";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zt::test::TempHome home;
        const QString config = home.path() + "/config";
        const QString dotfiles = home.path() + "/dotfiles";
        const QString file = config + "/registry.json";
        const QString target = dotfiles + "/real/registry.json";
        zt::test::makeFolder(config);
        makeFile(target, sound);
        const QStringList links = c.link(file, target);
        std::vector<std::string> before;
        for (const QString& link : links)
            before.push_back(zt::test::entryFingerprint(link));
        const std::string configEntries = zt::test::treeOf(config).join(", ").toStdString();
        const std::string dotfilesEntries = zt::test::treeOf(dotfiles).join(", ").toStdString();

        platform::RegistryStore store(file);
        EXPECT_TRUE(store.readFailure().isEmpty()) << store.readFailure().toStdString();
        Registry reg(Access::All, store);
        ASSERT_TRUE(reg.openKey("Software", false));
        EXPECT_EQ(reg.readInt32("v"), 1);
        reg.writeInt32("v", 2);
        reg.closeKey();

        std::vector<std::string> after;
        for (const QString& link : links)
            after.push_back(zt::test::entryFingerprint(link));
        EXPECT_EQ(after, before);
        EXPECT_EQ(onDisk(target, "Software", "v"), 2);
        EXPECT_EQ(onDisk(file, "Software", "v"), 2);
        EXPECT_EQ(zt::test::treeOf(config).join(", ").toStdString(), configEntries);
        EXPECT_EQ(zt::test::treeOf(dotfiles).join(", ").toStdString(), dotfilesEntries);
    }
}

// A damaged file reached through a link is set aside where it lies, beside
// the file the link leads to: the link stays, and the next save writes a
// sound file there.
TEST(RegistryStore, ADamagedFileBehindALinkIsSetAsideWhereItLies)
{
    zt::test::TempHome home;
    const QString file = home.path() + "/config/registry.json";
    const QString target = home.path() + "/dotfiles/registry.json";
    zt::test::makeFolder(home.path() + "/config");
    makeFile(target, "{\"name\": ");
    zt::test::makeLink(target, file);
    const std::string link = zt::test::entryFingerprint(file);

    CapturedWarnings warnings;
    platform::RegistryStore store(file);
    Registry reg(Access::All, store);
    EXPECT_FALSE(reg.keyExists("Software"));
    EXPECT_EQ(warnings.texts.size(), 1);
    EXPECT_TRUE(store.readFailure().isEmpty());
    const QStringList aside = QDir(home.path() + "/dotfiles").entryList({"registry.json.corrupt-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readFile(home.path() + "/dotfiles/" + aside[0]), "{\"name\": ");

    ASSERT_TRUE(reg.openKey("Software", true));
    reg.writeInt32("v", 1);
    reg.closeKey();
    EXPECT_EQ(zt::test::entryFingerprint(file), link);
    EXPECT_EQ(onDisk(target, "Software", "v"), 1);
    EXPECT_EQ(zt::test::treeOf(home.path() + "/config").join(", ").toStdString(), "registry.json");
}
