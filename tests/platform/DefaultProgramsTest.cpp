#include "platform/DefaultPrograms.h"
#include "platform/FileNames.h"
#include "support/FileTree.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <cstdlib>
#include <map>
#include <optional>

namespace {

using namespace zt::test;

// The system's XDG folders and desktop, moved into the temporary home.
class DefaultProgramsTest : public ::testing::Test {
protected:
    TempHome home;
    const QString userApps = home.path() + "/.local/share/applications";
    const QString systemApps = home.path() + "/sys/applications";

    DefaultProgramsTest()
    {
        for (const char* name : {"XDG_DATA_DIRS", "XDG_CONFIG_DIRS", "XDG_CURRENT_DESKTOP"}) {
            const char* value = std::getenv(name);
            saved_[name] = value ? std::optional<QByteArray>(value) : std::nullopt;
        }
        // The system's MIME database stays in view, its programs do not.
        makeFolder(home.path() + "/mimeonly");
        makeLink("/usr/share/mime", home.path() + "/mimeonly/mime");
        ::setenv("XDG_DATA_DIRS", QFile::encodeName(home.path() + "/sys:" + home.path() + "/mimeonly").constData(), 1);
        ::setenv("XDG_CONFIG_DIRS", QFile::encodeName(home.path() + "/etcxdg").constData(), 1);
        ::setenv("XDG_CURRENT_DESKTOP", "Test:Other", 1);
    }

    ~DefaultProgramsTest() override
    {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->constData(), 1);
            else
                ::unsetenv(name.c_str());
        }
        platform::setFileOpener({});
    }

    void app(const QString& folder, const QString& id, const QByteArray& exec, const QByteArray& extra = {})
    {
        makeFile(folder + "/" + id, "[Desktop Entry]\nType=Application\nName=" + id.toUtf8() + "\nExec=" + exec +
                                        "\n" + extra);
    }

    QString defaultId(const QString& mimeType)
    {
        const auto entry = platform::defaultProgramFor(mimeType);
        return entry ? entry->path.mid(entry->path.lastIndexOf('/') + 1) : QString();
    }

private:
    std::map<std::string, std::optional<QByteArray>> saved_;
};

TEST_F(DefaultProgramsTest, DefaultProgramFollowsTheMimeAppsOrder)
{
    app(userApps, "user.desktop", "user %f");
    app(systemApps, "system.desktop", "system %U");
    app(systemApps, "hidden.desktop", "hidden %f", "Hidden=true\n");
    app(systemApps, "cached.desktop", "cached %f");
    app(systemApps, "noexec.desktop", "");
    makeFile(home.path() + "/.config/mimeapps.list", "[Default Applications]\n"
                                                     "text/plain=missing.desktop;hidden.desktop;noexec.desktop;user.desktop\n"
                                                     "image/jpeg=user.desktop\n"
                                                     "[Added Associations]\n"
                                                     "image/gif=user.desktop;\n");
    makeFile(home.path() + "/.config/test-mimeapps.list", "[Default Applications]\nimage/jpeg=system.desktop\n");
    makeFile(home.path() + "/etcxdg/mimeapps.list", "# system\n[Default Applications]\nimage/gif=system.desktop\n");
    makeFile(systemApps + "/mimeinfo.cache", "[MIME Cache]\nimage/png=cached.desktop;system.desktop;\n");

    const struct {
        const char* mimeType;
        const char* expected;
    } cases[] = {
        {"text/plain", "user.desktop"},    // entries missing, hidden or without command are passed over
        {"image/jpeg", "system.desktop"},  // the desktop's own list first
        {"image/gif", "system.desktop"},   // any default before any added association
        {"image/png", "cached.desktop"},   // the cache last
        {"text/x-csrc", "user.desktop"},   // a parent type's program
        {"application/x-zentrovo-none", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(defaultId(c.mimeType), c.expected) << c.mimeType;
    EXPECT_EQ(platform::mimeTypeOfName("x.JPG"), "image/jpeg");
}

TEST_F(DefaultProgramsTest, ExecLineIsSplitAsDesktopEntriesSay)
{
    app(userApps, "viewer.desktop", "\"/opt/My App/run\" --title=\"a \\\\\"b\\\\\"\" %U plain\\sspace",
        "Icon=viewer-icon\n");
    const auto entry = platform::readDesktopEntry(userApps + "/viewer.desktop");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->exec, QStringList({"/opt/My App/run", "--title=a \"b\"", "%U", "plain", "space"}));
    EXPECT_EQ(entry->icon, "viewer-icon");
    EXPECT_EQ(platform::programOfEntry(*entry), "") << "the program is not there";

    app(userApps, "true.desktop", "true %f");
    EXPECT_EQ(platform::programOfEntry(*platform::readDesktopEntry(userApps + "/true.desktop")),
              QStandardPaths::findExecutable("true"));
    makeFile(userApps + "/link.desktop", "[Desktop Entry]\nType=Link\nURL=file:///x\n");
    EXPECT_FALSE(platform::readDesktopEntry(userApps + "/link.desktop"));
}

// The entry's command gets the file in place of its field codes.
TEST_F(DefaultProgramsTest, StartingAnEntryFillsInTheFieldCodes)
{
    const QString out = home.path() + "/args.txt";
    const QString script = home.path() + "/record.sh";
    makeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" " + QFile::encodeName(out) + "\n",
             0755);
    app(userApps, "rec.desktop", QFile::encodeName(script) + " %f --name=%c %k %i %u 100%% %d", "Icon=rec-icon\n");
    const auto entry = platform::readDesktopEntry(userApps + "/rec.desktop");
    ASSERT_TRUE(entry);
    const QString file = home.path() + "/My Photo.jpg";
    ASSERT_TRUE(platform::startEntryWithFile(*entry, file));

    // However late the program runs: one that never writes shows as the
    // test's time-out.
    while (!QFile::exists(out))
        QThread::msleep(20);
    QFile result(out);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    const QStringList args = QString::fromUtf8(result.readAll()).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(args, QStringList({file, "--name=rec.desktop", userApps + "/rec.desktop", "--icon", "rec-icon",
                                 "file://" + QUrl::toPercentEncoding(home.path(), "/") + "/My%20Photo.jpg",
                                 "100%"}));
}

TEST_F(DefaultProgramsTest, OpeningGoesThroughTheInstalledOpener)
{
    QList<QUrl> opened;
    platform::setFileOpener([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    const QString odd = platform::nameFromBytes("/data/caf\xe9 1.jpg");
    EXPECT_TRUE(platform::openWithDesktop(odd));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toEncoded(), "file:///data/caf%E9%201.jpg") << "every byte of the name survives";
}

} // namespace
