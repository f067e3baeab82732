/*
 * Checks LibGenLinks helpers for links, shortcut files, default programs and opening files on a
 * desktop built only from the test's own files. The fixture saves the three XDG variables, points
 * the data folders at one holding only the system MIME database and the config folders at a folder
 * under the temporary home, and replaces the platform file opener with one that records each URL
 * and answers openerWorks. Its destructor clears the opener and restores each variable, unsetting
 * those that were unset before. defaultJpegProgram writes a desktop entry and a mimeapps.list so
 * that JPEG files open with a chosen command.
 */
#include "foundation/LibGenLinks.h"
#include "platform/DefaultPrograms.h"
#include "support/FileTree.h"
#include "support/LogCapture.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <cstdlib>
#include <map>
#include <optional>

namespace {

using namespace zt::test;

// A temporary home whose only programs are the test's own, and a logger.
class LibGenLinksTest : public ::testing::Test {
protected:
    TempHome home;
    QList<QUrl> opened;
    bool openerWorks = true;

    LibGenLinksTest()
    {
        // Each value is saved, or nullopt if unset, so the destructor can bring back exactly what
        // was there.
        for (const char* name : {"XDG_DATA_DIRS", "XDG_CONFIG_DIRS", "XDG_CURRENT_DESKTOP"}) {
            const char* value = std::getenv(name);
            saved_[name] = value ? std::optional<QByteArray>(value) : std::nullopt;
        }
        makeFolder(home.path() + "/mimeonly");
        // Links the system MIME database in, so file types can still be told while system desktop
        // entries stay out of reach.
        makeLink("/usr/share/mime", home.path() + "/mimeonly/mime");
        ::setenv("XDG_DATA_DIRS", QFile::encodeName(home.path() + "/mimeonly").constData(), 1);
        ::setenv("XDG_CONFIG_DIRS", QFile::encodeName(home.path() + "/etcxdg").constData(), 1);
        ::unsetenv("XDG_CURRENT_DESKTOP");
        // Replaces the real desktop opener; tests read opened to see whether the fallback was
        // used.
        platform::setFileOpener([this](const QUrl& url) {
            opened.append(url);
            return openerWorks;
        });
    }

    ~LibGenLinksTest() override
    {
        platform::setFileOpener({});
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->constData(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }

    // Makes `exec` the default program of JPEG files.
    void defaultJpegProgram(const QByteArray& exec)
    {
        makeFile(home.path() + "/.local/share/applications/viewer.desktop",
                 "[Desktop Entry]\nType=Application\nName=Viewer\nExec=" + exec + "\n");
        makeFile(home.path() + "/.config/mimeapps.list", "[Default Applications]\nimage/jpeg=viewer.desktop\n");
    }

    QString logText() const { return log_.text(); }

private:
    std::map<std::string, std::optional<QByteArray>> saved_;
    LogCapture log_{2};
};

TEST_F(LibGenLinksTest, SymbolicLinkProbeLeavesNothingBehind)
{
    makeFolder(home.path() + "/items");
    // The probe answers 0 in an existing folder and leaves no entry behind, hidden or system ones
    // included; a missing folder answers 3.
    EXPECT_EQ(TestSymbolicLinkCreation(home.path() + "/items", 0), 0u);
    EXPECT_TRUE(QDir(home.path() + "/items").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).isEmpty());
    EXPECT_EQ(TestSymbolicLinkCreation(home.path() + "/missing", 0), 3u);
}

TEST_F(LibGenLinksTest, ShortcutIsADesktopLink)
{
    const QString target = home.path() + "/Photos/a.jpg";
    makeFile(target, "jpeg");
    makeFolder(home.path() + "/x");
    // With the third argument 1 the .jpg extension is replaced, writing x/a.desktop; with 0 it is
    // kept, writing x/a.jpg.desktop.
    EXPECT_EQ(CreateShortCut(home.path() + "/x/a.jpg", target, 1), 0);
    EXPECT_EQ(CreateShortCut(home.path() + "/x/a.jpg", target, 0), 0);
    QFile replaced(home.path() + "/x/a.desktop");
    ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
    const QByteArray entry = replaced.readAll();
    EXPECT_TRUE(entry.contains("\nType=Link\n"));
    EXPECT_TRUE(entry.contains("\nName=a.jpg\n"));
    // The entry is a Type=Link whose URL is the target as a file URL.
    EXPECT_TRUE(entry.contains("\nURL=file://" + QFile::encodeName(target) + "\n"));
    EXPECT_TRUE(QFile::exists(home.path() + "/x/a.jpg.desktop"));
    EXPECT_FALSE(logText().contains("CreateShortCut failed!"));
}

// A shortcut that could not be saved must not pass for one that was.
TEST_F(LibGenLinksTest, ShortcutThatCannotBeSavedAnswersOne)
{
    const QString target = home.path() + "/a.jpg";
    makeFile(home.path() + "/x/a.desktop", "someone else's");
    // An existing a.desktop is not overwritten and the call answers 1; a missing folder also
    // answers 1, and each failure is logged once, naming the path.
    EXPECT_EQ(CreateShortCut(home.path() + "/x/a.jpg", target, 1), 1);
    EXPECT_EQ(CreateShortCut(home.path() + "/missing/a.jpg", target, 0), 1);
    QFile kept(home.path() + "/x/a.desktop");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "someone else's");
    const QString log = logText();
    EXPECT_EQ(log.count("CreateShortCut failed!"), 2) << log.toStdString();
    EXPECT_TRUE(log.contains(home.path() + "/x/a.desktop"));
}

TEST_F(LibGenLinksTest, AssociatedExecutable)
{
    defaultJpegProgram("true %f");
    // The first word of Exec is looked up on PATH; extensions match regardless of case, so ".JPEG"
    // finds the same program.
    EXPECT_EQ(AssociatedExecutable(".jpg"), QStandardPaths::findExecutable("true"));
    EXPECT_EQ(AssociatedExecutable(".JPEG"), QStandardPaths::findExecutable("true"));
    EXPECT_EQ(AssociatedExecutable(".png"), "");
    EXPECT_EQ(AssociatedExecutable(""), "");
    defaultJpegProgram("zentrovo-no-such-viewer %f");
    // A desktop entry whose command cannot be found on PATH gives an empty answer.
    EXPECT_EQ(AssociatedExecutable(".jpg"), "") << "a program that is not installed is no association";
}

TEST_F(LibGenLinksTest, OpeningWithTheAssociatedProgram)
{
    const QString out = home.path() + "/args.txt";
    const QString script = home.path() + "/viewer.sh";
    // The script writes its arguments to a temporary file and renames it, so args.txt never shows
    // up half written.
    makeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" " + QFile::encodeName(out) + "\n",
             0755);
    defaultJpegProgram(QFile::encodeName(script) + " %f");
    const QString photo = home.path() + "/Beach 1.jpg";
    // false means the program was started; the photo's name has a space and must still arrive as
    // one argument.
    EXPECT_FALSE(ExeDefaultProgramForFile(photo, true));
    // However late the program runs: one that never writes shows as the
    // test's time-out.
    while (!QFile::exists(out))
        QThread::msleep(20);
    QFile args(out);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(args.readAll(), QFile::encodeName(photo) + "\n");
    // The associated program ran, so the desktop opener was never called.
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(LibGenLinksTest, OpeningFallsBackToTheDesktop)
{
    const QString song = home.path() + "/song.xyz";
    // No association exists for .xyz: the call logs that no default program was found and falls
    // back to the desktop opener, whichever the second argument is.
    EXPECT_FALSE(ExeDefaultProgramForFile(song, true));
    EXPECT_TRUE(logText().contains("Default program not found!")) << logText().toStdString();
    EXPECT_FALSE(ExeDefaultProgramForFile(song, false));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(song));

    openerWorks = false;
    // When the opener fails the answer turns true.
    EXPECT_TRUE(ExeDefaultProgramForFile(song, false)) << "a failed start answers true";
}

TEST_F(LibGenLinksTest, ThisPcShellName)
{
    // true gives a fixed shell name and false an empty text.
    EXPECT_EQ(ThisPcShellName(true), "::{20D04FE0-3AEA-1069-A2D8-08002B30309D}");
    EXPECT_EQ(ThisPcShellName(false), "");
}

} // namespace
