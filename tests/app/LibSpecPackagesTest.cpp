/*
 * Tests the unpacking of the shipped packages. Each package is a password-protected 7-Zip archive
 * whose bytes are XORed with kPackageXorKey. InstallLib unmasks it and runs the 7zz tool, and
 * neither a .partial folder beside the destination nor anything in Temp may remain.
 * InstallPackages goes through archive and destination pairs, skips those already in place, raises
 * one error dialog on a failure, and only after all packages runs the HEIF and FFmpeg library
 * checks. The fixture replaces those checks with lambdas that record their order and return fixed
 * codes.
 */
#include "AppTestHome.h"

#include "app/LibSpec.h"
#include "app/LibSpecKeys.h"
#include "app/LibSpecPackages.h"
#include "settings/LangDefault.h"
#include "settings/LangFile.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdlib>

namespace {

using apptest::homePath;
using apptest::readFile;
using apptest::writeFile;

// Folder of the built packages, given by the build as a macro.
const QString kPackageDir = QStringLiteral(ZENTROVO_PACKAGE_DIR);

// XOR is its own inverse, so this function both masks and unmasks. The key repeats, so byte i uses
// key index i mod size; with a 4-byte key, byte 5 would use key[1].
QByteArray xored(QByteArray bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(uint8_t(bytes[i]) ^ kPackageXorKey[size_t(i) % kPackageXorKey.size()]);
    return bytes;
}

// A package as the build makes them, from the files of `folder`.
QString makePackage(const QString& name, const QString& folder, const QString& password)
{
    // The .7z is a working file, and the masked copy without an extension is what InstallLib
    // takes. The old archive is removed first because 7zz a adds to an archive that already
    // exists.
    const QString archive = homePath() + QStringLiteral("/made/") + name + QStringLiteral(".7z");
    QDir().mkpath(QFileInfo(archive).path());
    QFile::remove(archive);
    QProcess tool;
    tool.setWorkingDirectory(folder);
    // Runs from inside folder with ".", so entries are stored relative to it, and a/b.txt unpacks
    // as a/b.txt under the destination.
    tool.start(QStringLiteral("7zz"), {QStringLiteral("a"), QStringLiteral("-bd"), QStringLiteral("-p") + password,
                                       archive, QStringLiteral(".")});
    EXPECT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0);
    const QString package = homePath() + QStringLiteral("/made/") + name;
    writeFile(package, xored(readFile(archive)));
    return package;
}

bool gone(const QString& destination)
{
    // True when neither the destination nor its .partial working folder is left.
    return !QFileInfo::exists(destination) && !QFileInfo::exists(destination + QStringLiteral(".partial"));
}

bool tempIsEmpty()
{
    return QDir(GetTempDir()).isEmpty(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden);
}

class Packages : public ::testing::Test {
protected:
    void SetUp() override
    {
        apptest::resetWorkingState();
        QDir().mkpath(GetTempDir());
        // The checks are replaced for each test and cleared again in TearDown, so no lambda
        // outlives its fixture.
        SetHeifLibraryCheck([this] {
            calls.append(QStringLiteral("heif"));
            return 0;
        });
        // The FFmpeg check returns 2, yet the first test expects InstallPackages to return 0, so a
        // nonzero check result does not fail the step.
        SetFfmpegLibraryCheck([this] {
            calls.append(QStringLiteral("ffmpeg"));
            return 2;
        });
    }
    void TearDown() override
    {
        SetHeifLibraryCheck(nullptr);
        SetFfmpegLibraryCheck(nullptr);
    }

    apptest::RecordedMessages messages;
    zt::test::LogCapture log{3};
    QStringList calls;
};

TEST_F(Packages, TheBuiltPackagesUnpackIntoTheirFolders)
{
    EXPECT_EQ(InstallPackages(ShippedPackages(kPackageDir)), 0) << "a missing media library does not stop the start";
    EXPECT_EQ(calls, (QStringList{QStringLiteral("heif"), QStringLiteral("ffmpeg")}));

    QString error;
    // Key 4 of the English language table holds the language's own name.
    const TLangTablePtr english = ReadLangFile(GetLangDllDir() + QStringLiteral("/LangENx32.lng"), error);
    ASSERT_TRUE(english) << error.toStdString();
    QString name;
    EXPECT_TRUE(english->find(4, name));
    EXPECT_EQ(name, QStringLiteral("English"));
    EXPECT_TRUE(QFileInfo(GetMisc1Dir() + QStringLiteral("/ScanEnd.mp3")).size() > 0);
    EXPECT_TRUE(QFileInfo(GetMisc1Dir() + QStringLiteral("/Icons/IconForm.ico")).size() > 0);
    EXPECT_TRUE(QFileInfo(ThemesFolder()).isDir());
    for (const TPackage& package : ShippedPackages(kPackageDir))
        EXPECT_FALSE(QFileInfo::exists(package.Destination + QStringLiteral(".partial")));
    EXPECT_TRUE(tempIsEmpty());

    // The next start finds them in place, and a folder holding one file
    // counts as installed whatever it holds.
    QDir(GetMisc1Dir()).removeRecursively();
    writeFile(GetMisc1Dir() + QStringLiteral("/one.txt"), "1");
    QDir(ThemesFolder()).removeRecursively();
    QDir().mkpath(ThemesFolder());
    // Misc1 holds one file, so it is left as is and its ScanEnd.mp3 is not restored. The emptied
    // Themes folder counts as missing and is unpacked a second time.
    EXPECT_EQ(InstallPackages(ShippedPackages(kPackageDir)), 0);
    const QStringList records = log.records(QStringLiteral("LibSpec"));
    EXPECT_TRUE(records.contains(QStringLiteral("InstallLibs: Lang_x32.lib installation succeed")));
    EXPECT_TRUE(records.contains(QStringLiteral("InstallLibs: Lang_x32.lib already installed")));
    EXPECT_TRUE(records.contains(QStringLiteral("InstallLibs: Misc1.lib already installed")));
    EXPECT_EQ(records.count(QStringLiteral("InstallLibs: Themes.lib installation succeed")), 2)
        << "an empty folder is unpacked again";
    EXPECT_FALSE(QFileInfo::exists(GetMisc1Dir() + QStringLiteral("/ScanEnd.mp3")));
    EXPECT_TRUE(messages.dialogs.isEmpty());
    // The password must stay out of the log even when the install succeeds.
    EXPECT_FALSE(log.text().contains(QString::fromLatin1(kPackagePassword)));
}

TEST_F(Packages, FailedUnpacksLeaveNothingBehind)
{
    const QString content = homePath() + QStringLiteral("/content");
    writeFile(content + QStringLiteral("/a/b.txt"), "payload");
    // A masked run of bytes that is no archive, and an empty file that cannot be unmasked; the
    // empty one never reaches the tool.
    writeFile(homePath() + QStringLiteral("/made/Damaged.lib"), xored(QByteArray(4000, 'x')));
    writeFile(homePath() + QStringLiteral("/made/Empty.lib"), QByteArray());
    // The same content under another password, which the tool must reject.
    const QString wrongPassword = makePackage(QStringLiteral("Wrong.lib"), content, QStringLiteral("other"));
    const QString good = makePackage(QStringLiteral("Good.lib"), content, QString::fromLatin1(kPackagePassword));

    // A tool that dies half-way through the extraction.
    const QString fakeTools = homePath() + QStringLiteral("/faketools");
    // The fake 7zz takes the folder from its -o argument, writes a file there and then kills
    // itself. This leaves half-made output that InstallLib must clean up.
    writeFile(fakeTools + QStringLiteral("/7zz"),
              "#!/bin/sh\nfor a; do case \"$a\" in -o*) d=\"${a#-o}\";; esac; done\n"
              "mkdir -p \"$d\" && echo half > \"$d/half.txt\"\nkill -9 $$\n");
    QFile::setPermissions(fakeTools + QStringLiteral("/7zz"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    struct Case {
        QString archive;
        bool killed;
        bool toolRan;
        const char* what;
    };
    const Case cases[] = {
        {homePath() + QStringLiteral("/made/Damaged.lib"), false, true, "a damaged archive"},
        {wrongPassword, false, true, "a wrong password"},
        {homePath() + QStringLiteral("/made/Empty.lib"), false, false, "a copy that cannot be unmasked"},
        {good, true, true, "a tool killed half-way"},
    };
    // PATH is swapped only for the killed case, so that 7zz resolves to the fake, and it is
    // restored right after the call.
    const QByteArray path = qgetenv("PATH");
    for (const Case& c : cases) {
        const QString destination = GetWorkingDir() + QStringLiteral("/Exe/13.004/Pack");
        if (c.killed)
            qputenv("PATH", fakeTools.toUtf8());
        messages.dialogs.clear();
        // CommandLine= records are counted before and after the call to tell whether the tool
        // started for this case.
        const qsizetype toolRuns = log.count(QStringLiteral("CommandLine="));
        const int32_t result = InstallPackages({{c.archive, destination}});
        qputenv("PATH", path);
        EXPECT_EQ(result, 1) << c.what;
        ASSERT_EQ(messages.dialogs.size(), 1) << c.what;
        // The dialog names the archive's file name, not its path.
        EXPECT_EQ(messages.dialogs[0].first, QFileInfo(c.archive).fileName() + QStringLiteral(" installation failed!"));
        EXPECT_EQ(messages.dialogs[0].second, MsgError);
        EXPECT_TRUE(gone(destination)) << c.what;
        EXPECT_TRUE(tempIsEmpty()) << c.what;
        EXPECT_EQ(log.count(QStringLiteral("CommandLine=")) - toolRuns, c.toolRan ? 1 : 0) << c.what;
    }
    const QString text = log.text();
    EXPECT_FALSE(text.contains(QString::fromLatin1(kPackagePassword))) << "the password never reaches the log";
    // The command line is logged with the password shown as ***.
    EXPECT_TRUE(text.contains(QStringLiteral(" -p*** ")));
    EXPECT_FALSE(text.contains(QStringLiteral("InstallLibs\"\r\nDesc: End Step"))) << "a failed step has no end line";
    EXPECT_TRUE(calls.isEmpty()) << "the media checks come after the packages";

    // The good package, unpacked into a folder that holds files already:
    // its files replace theirs, the others stay.
    const QString destination = GetWorkingDir() + QStringLiteral("/Exe/13.004/Merge");
    // The destination already holds an old a/b.txt and a keep.txt. Afterwards b.txt carries the
    // packed content and keep.txt stays, so unpacking merges into the existing folder.
    writeFile(destination + QStringLiteral("/a/b.txt"), "old");
    writeFile(destination + QStringLiteral("/keep.txt"), "keep");
    EXPECT_EQ(InstallLib(good, destination), 0);
    EXPECT_EQ(readFile(destination + QStringLiteral("/a/b.txt")), "payload");
    EXPECT_EQ(readFile(destination + QStringLiteral("/keep.txt")), "keep");
    EXPECT_TRUE(gone(destination + QStringLiteral(".partial")));
}

TEST_F(Packages, RequiredFiles)
{
    // With the shipped folder and a real tool path, every required file is present.
    EXPECT_EQ(CheckInstallRequiredFilesIn(kPackageDir, Get7zExePath()), 0);
    EXPECT_TRUE(messages.dialogs.isEmpty());

    // An empty tool path counts as 7zz missing, and the dialog reports it by its bare name.
    EXPECT_EQ(CheckInstallRequiredFilesIn(kPackageDir, QString()), 1) << "7zz is not installed";
    ASSERT_EQ(messages.dialogs.size(), 1);
    EXPECT_EQ(messages.dialogs[0].first, QStringLiteral("Missing file:\r\n7zz"));
    EXPECT_EQ(messages.dialogs[0].second, MsgError);
    EXPECT_TRUE(log.records(QStringLiteral("LibSpec"))
                    .contains(QStringLiteral("CheckInstallRequiredFiles: Missing file in install folder!")));

    const QString install = homePath() + QStringLiteral("/install");
    // Three of the needed files exist but Misc1.lib does not. The dialog names the full missing
    // path and adds the Debug-mode hint, which the 7zz dialog lacks.
    for (const char* name : {"Lang_x32.lib", "Themes.lib", "Zentrovo.map"})
        writeFile(install + u'/' + QString::fromLatin1(name), "x");
    EXPECT_EQ(CheckInstallRequiredFilesIn(install, Get7zExePath()), 1);
    ASSERT_EQ(messages.dialogs.size(), 2);
    EXPECT_EQ(messages.dialogs[1].first,
              QStringLiteral("Missing file:\r\n") + install
                  + QStringLiteral("/Misc1.lib\r\n\r\nRun ZTV in Debug mode first to automatically create the "
                                   "necessary links."));
}

} // namespace
