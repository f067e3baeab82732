#include "locations/DiskViewUserFolders.h"
#include "support/TempHome.h"
#include "sysinfo/QStringPrinter.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

QStringList paths(const std::vector<TUserFolder>& folders)
{
    QStringList list;
    for (const TUserFolder& folder : folders)
        list.append(QString::number(folder.Kind) + u' ' + QString::number(folder.CaptionId) + u' ' + folder.Path);
    return list;
}

TEST(DiskViewUserFolders, TableAndDefaults)
{
    const QByteArray table = "# written by xdg-user-dirs-update\n"
                             "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                             "XDG_DOCUMENTS_DIR=\"/data/Docs\\\"x\"\n"
                             "XDG_PICTURES_DIR=\"relative/Pics\"\n"
                             "XDG_VIDEOS_DIR=\"$HOME/\"\n"
                             "XDG_MUSIC_DIR=unquoted\n";
    EXPECT_EQ(paths(UserFoldersFrom(table, "/home/u")),
              QStringList({"17 11030 /home/u/Bureau", "12 11031 /data/Docs\"x", "13 11032 /home/u/Pictures",
                           "14 11033 /home/u", "15 11034 /home/u/Music", "16 11035 /home/u/Downloads"}));
}

// The user's own table is read; a folder that does not exist is still named.
TEST(DiskViewUserFolders, ReadsTheUsersTable)
{
    zt::test::TempHome home;
    const QString config = home.path() + "/.config"; // XDG_CONFIG_HOME unset: its default
    ASSERT_TRUE(QDir().mkpath(config));
    QFile file(config + "/user-dirs.dirs");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n");
    file.close();

    const std::vector<TUserFolder> folders = UserFolders();
    ASSERT_EQ(folders.size(), 6u);
    EXPECT_EQ(folders[5].Path, QDir::homePath() + "/Incoming");
    EXPECT_FALSE(QDir(folders[5].Path).exists());
}

// Quick access lists the home folder, then the user folders that exist, each
// once; a folder the table sets to the home folder is switched off.
TEST(DiskViewUserFolders, QuickAccessListsHomeAndTheFoldersThatExist)
{
    const std::vector<TUserFolder> folders = {{17, 11030, "/home/u/Desktop"}, {12, 11031, "/home/u/Documents"},
                                              {13, 11032, "/home/u/"},        {14, 11033, "/data/Films"},
                                              {15, 11034, "/data/Films/"},    {16, 11035, "/home/u/Downloads"}};
    struct Case {
        const char* what;
        QStringList existing;
        QStringList listed;
    } const cases[] = {
        {"none exists: home alone", {}, {"8 60900 /home/u"}},
        {"some exist, in the table's order",
         {"/home/u/Downloads", "/home/u/Desktop", "/data/Films"},
         {"8 60900 /home/u", "17 11030 /home/u/Desktop", "14 11033 /data/Films", "16 11035 /home/u/Downloads"}},
        {"every one exists", {"/home/u/Desktop", "/home/u/Documents", "/data/Films", "/home/u/Downloads"},
         {"8 60900 /home/u", "17 11030 /home/u/Desktop", "12 11031 /home/u/Documents", "14 11033 /data/Films",
          "16 11035 /home/u/Downloads"}},
    };
    for (const Case& c : cases) {
        const auto exists = [&c](const QString& path) { return c.existing.contains(path) || path == "/home/u"; };
        EXPECT_EQ(paths(QuickAccessFolders(folders, "/home/u/", exists)), c.listed) << c.what;
    }
}

} // namespace
