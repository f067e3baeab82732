/*
 * Tests the working-folder steps of the start. TestFreshInstall compares the uninstaller marker's
 * time with the InstallTS value kept in the registry and sets bFreshInstall. ClearFreshInstall and
 * DeleteWorkingDirKeepingStorage remove the old working folder and registry key but keep Storage.
 * PrepareWorkingDirectoryStep2 empties Temp and builds the cache tree. Failures go to the log, and
 * those that end the run also raise one error dialog, which RecordedMessages catches.
 */
#include "AppTestHome.h"

#include "app/InitExeWorkingDir.h"
#include "app/LibSpec.h"
#include "platform/FileFacts.h"
#include "platform/Registry.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

#include <utime.h>

namespace {

using apptest::writeFile;

void writeInstallTS(int64_t value)
{
    // An ASSERT inside a void helper returns only from the helper, so a failed open skips the
    // write without ending the test.
    Registry registry(Registry::Access::All);
    ASSERT_TRUE(registry.openKey(GetRegistryKey() + QStringLiteral("\\Misc"), true));
    registry.writeInt64(QStringLiteral("InstallTS"), value);
}

// The marker lies beside the test program, which other tests of this
// program never read: one test walks through every state of it.
TEST(WorkingDir, FreshInstallClearsAllButStorage)
{
    const QString marker = GetInstallMarkerPath();
    // Removed first, so no marker left from an earlier run decides the first case.
    QFile::remove(marker);
    apptest::RecordedMessages messages;

    struct Case {
        bool marker;
        std::optional<int64_t> storedOffset; // InstallTS relative to the marker's time
        bool fresh;
        const char* what;
    };
    // A fresh install needs the marker and then either no InstallTS or one that differs from the
    // marker time; an equal time means the same installation.
    const Case cases[] = {
        {false, std::nullopt, false, "no marker: never fresh"},
        {false, 5, false, "no marker, whatever the registry holds"},
        {true, std::nullopt, true, "a first start after installing"},
        {true, 0, false, "the same installation as last run"},
        {true, 10'000'000, true, "another installation"},
    };
    for (const Case& c : cases) {
        apptest::resetWorkingState();
        writeFile(GetStorageDir() + QStringLiteral("/kept.txt"), "mine");
        writeFile(GetTempDir(QStringLiteral("old.tmp")), "old");
        writeFile(GetMisc1Dir() + QStringLiteral("/ScanEnd.mp3"), "old package");
        if (c.marker) {
            writeFile(marker, "");
            // Pins the access and modification times, so the expected file time below comes from
            // the same seconds.
            const utimbuf times{1'700'000'000, 1'700'000'000};
            ASSERT_EQ(::utime(QFile::encodeName(marker).constData(), &times), 0);
        }
        // GetUninstallerTime is 0 with no marker, and otherwise the marker's modification time
        // converted by fileTimeFromUnix.
        const uint64_t markerTime = c.marker ? platform::fileTimeFromUnix(1'700'000'000, 0) : 0;
        EXPECT_EQ(GetUninstallerTime(), markerTime) << c.what;
        // The offset makes InstallTS equal to the marker time (offset 0) or different from it
        // (offset 10'000'000).
        if (c.storedOffset)
            writeInstallTS(int64_t(markerTime) + *c.storedOffset);

        TestFreshInstall();
        EXPECT_EQ(bFreshInstall, c.fresh) << c.what;
        if (bFreshInstall) {
            // ClearFreshInstall runs here only after a fresh result. It returns 0 and takes Misc1
            // and the registry key with it.
            EXPECT_EQ(ClearFreshInstall(), 0u);
        }
        EXPECT_EQ(QFileInfo::exists(GetMisc1Dir()), !c.fresh) << c.what;
        // The key survives only when the start was not fresh and a value was written; without a
        // value, nothing created the key.
        EXPECT_EQ(Registry(Registry::Access::Read).keyExists(GetRegistryKey()), !c.fresh && c.storedOffset.has_value())
            << c.what;
        EXPECT_EQ(apptest::readFile(GetStorageDir() + QStringLiteral("/kept.txt")), "mine") << c.what;
        QFile::remove(marker);
    }
    // No case may raise a dialog or a message box.
    EXPECT_TRUE(messages.dialogs.isEmpty() && messages.boxes.isEmpty());
}

TEST(WorkingDir, WithoutStorageTheWorkingFolderGoesWhole)
{
    apptest::resetWorkingState();
    // Returns 0 even when there is nothing to remove. With only the cache present and no Storage,
    // the whole working folder goes.
    EXPECT_EQ(DeleteWorkingDirKeepingStorage(), 0u) << "nothing to delete";
    writeFile(GetCacheDir(QStringLiteral("ZIP/a")), "a");
    EXPECT_EQ(DeleteWorkingDirKeepingStorage(), 0u);
    EXPECT_FALSE(QFileInfo::exists(GetWorkingDir()));
}

TEST(WorkingDir, StepTwoEmptiesTempAndMakesEveryCacheFolder)
{
    apptest::resetWorkingState();
    apptest::RecordedMessages messages;
    // CreateWorkingDir returns false on success; the failing case below returns true.
    EXPECT_FALSE(CreateWorkingDir());
    writeFile(GetTempDir(QStringLiteral("sub/left.tmp")), "left over");
    zt::test::LogCapture log(3, GetWorkingDir());

    // Step 2 returns 0, empties Temp including its sub-folders, and makes 256 sub-folders under
    // each thumbnail kind.
    EXPECT_EQ(PrepareWorkingDirectoryStep2(), 0);
    EXPECT_TRUE(QDir(GetTempDir()).isEmpty(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden));
    // The expected names, 00 to FF as two upper-case hex digits, in the same order as QDir::Name
    // sorting.
    QStringList hex;
    for (int i = 0; i < 256; ++i)
        hex.append(QStringLiteral("%1").arg(i, 2, 16, QLatin1Char('0')).toUpper());
    for (const char* kind : {"Image", "Video", "Audio"}) {
        QStringList found = QDir(GetCacheDir(QStringLiteral("THUMB/") + QString::fromLatin1(kind)))
                                .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        EXPECT_EQ(found, hex) << kind;
    }
    for (const char* name : {"WPD", "ZIP", "Player"})
        EXPECT_TRUE(QFileInfo(GetCacheDir(QString::fromLatin1(name))).isDir()) << name;
    EXPECT_FALSE(QFileInfo::exists(GetStorageDir())) << "Storage is made by the main window when needed";
    // A clean run writes no InitExe record and shows no dialog.
    EXPECT_EQ(log.records(QStringLiteral("InitExe")), QStringList());
    EXPECT_TRUE(messages.dialogs.isEmpty());
}

TEST(WorkingDir, FoldersThatCannotBeMade)
{
    apptest::resetWorkingState();
    apptest::RecordedMessages messages;
    zt::test::LogCapture log(3);

    // A file where the THUMB/Video folder should be: Video and Audio are
    // not tried, and the Warning names it.
    writeFile(GetCacheDir(QStringLiteral("THUMB/Video")), "file");
    EXPECT_EQ(CreateAllCacheDirectories(), 1);
    EXPECT_FALSE(QFileInfo::exists(GetCacheDir(QStringLiteral("THUMB/Audio"))));
    EXPECT_TRUE(log.text().contains(QStringLiteral("Desc: Cannot create cache folder")));
    EXPECT_TRUE(log.text().contains(GetCacheDir(QStringLiteral("THUMB/Video"))));

    // A file where Temp should be (the tree deletion leaves files that are
    // not folders alone): the step fails with an Error.
    writeFile(GetTempDir(), "file");
    EXPECT_EQ(PrepareWorkingDirectoryStep2(), 1);
    EXPECT_TRUE(log.records(QStringLiteral("InitExe"))
                    .contains(QStringLiteral("PrepareWorkingDirectoryStep2: Cannot create folder")));
    // The run ends there, so whoever started it is told which folder.
    ASSERT_EQ(messages.dialogs.size(), 1);
    EXPECT_TRUE(messages.dialogs[0].first.startsWith(QStringLiteral("The folder \"") + GetTempDir()
                                                     + QStringLiteral("\" cannot be created.\r\nError=")));
    // Error dialogs carry MsgError as their type.
    EXPECT_EQ(messages.dialogs[0].second, MsgError);
    messages.dialogs.clear();

    // A file where the working folder should be.
    apptest::resetWorkingState();
    writeFile(GetWorkingDir(), "file");
    // true means failure. The dialog adds the deepest folder that exists above the requested one,
    // here the working folder's parent.
    EXPECT_TRUE(CreateWorkingDir());
    ASSERT_EQ(messages.dialogs.size(), 1);
    EXPECT_TRUE(messages.dialogs[0].first.startsWith(QStringLiteral("The folder \"") + GetWorkingDir()
                                                     + QStringLiteral("\" cannot be created.\r\nError=")));
    EXPECT_TRUE(messages.dialogs[0].first.endsWith(QStringLiteral("\r\n\r\nDeeper existing path: \"")
                                                   + QFileInfo(GetWorkingDir()).path() + u'"'));
    EXPECT_EQ(messages.dialogs[0].second, MsgError);
    // Removes the file so the next test can make the working folder.
    QFile::remove(GetWorkingDir());
}

} // namespace
