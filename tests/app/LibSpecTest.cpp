#include "AppTestHome.h"

#include "app/LibSpec.h"
#include "foundation/ExceptionEx.h"
#include "settings/Lang.h"
#include "settings/LangDefault.h"
#include "settings/Settings.h"
#include "support/SystemRoot.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <memory>

namespace {

using apptest::homePath;
using apptest::writeFile;

TEST(LibSpec, EveryLocationComesFromTheHomeAndTheProgramsFolder)
{
    apptest::resetWorkingState();
    zt::test::SystemTree root;
    zt::test::SystemRoot systemRoot(root.path());
    const QString w = homePath() + QStringLiteral("/.local/share/Zentrovo");
    const QString i = QCoreApplication::applicationDirPath();
    const QString v = w + QStringLiteral("/Exe/13.004");
    const std::pair<QString, QString> table[] = {
        {GetInstallDir(), i},
        {GetWorkingDir(), w},
        {GetRegistryKey(), QStringLiteral("Software\\Zentrovo")},
        {GetTempDir(), w + QStringLiteral("/Temp")},
        {GetTempDir(QStringLiteral("Lang_x32.lib_7.tmp")), w + QStringLiteral("/Temp/Lang_x32.lib_7.tmp")},
        {GetStorageDir(), w + QStringLiteral("/Storage")},
        {GetCacheDir(), w + QStringLiteral("/Cache")},
        {GetCacheDir(QStringLiteral("THUMB")), w + QStringLiteral("/Cache/THUMB")},
        {GetCacheDir(QStringLiteral("THUMB/Image")), w + QStringLiteral("/Cache/THUMB/Image")},
        {Get7zExePath(), QStringLiteral("/usr/bin/7zz")},
        {GetInstallMarkerPath(), i + QStringLiteral("/Zentrovo.installed")},
        {GetLangLibPath(), i + QStringLiteral("/Lang_x32.lib")},
        {GetMisc0LibPath(), i + QStringLiteral("/Misc0x32.lib")},
        {GetMisc1LibPath(), i + QStringLiteral("/Misc1.lib")},
        {ThemesLibPath(), i + QStringLiteral("/Themes.lib")},
        {GetExtraLibArchivePath(), i + QStringLiteral("/Extra_x32.lib")},
        {GetLangDllDir(), v + QStringLiteral("/Lang/x32")},
        {GetMisc1Dir(), v + QStringLiteral("/Misc1")},
        {ThemesFolder(), v + QStringLiteral("/Themes")},
        {GetHeifDllFolder(), v + QStringLiteral("/Misc0/x32")},
        {GetExtraLibFolder(), v + QStringLiteral("/Extra/x32/w7+")},
        {GetStartFilePath(), root.path() + QStringLiteral("/etc/ztv.ini")},
    };
    for (const auto& [actual, expected] : table)
        EXPECT_EQ(actual, expected);
    EXPECT_FALSE(QFileInfo::exists(w)) << "computing a location makes no folder";
    EXPECT_TRUE(QDir(root.path()).isEmpty(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System | QDir::Hidden));
}

TEST(LibSpec, StartFileSectionIsTheSaltedDigestOfTheVersion)
{
    const QString section = GetStartFileSection();
    ASSERT_EQ(section.size(), 6);
    EXPECT_EQ(section, section.toUpper());
    // Another version gives another section: the digest covers the version.
    const auto digest = [](const QByteArray& version) {
        return QCryptographicHash::hash(version + "LUaDcEVbvS7C", QCryptographicHash::Md5).toHex().left(6).toUpper();
    };
    EXPECT_EQ(section.toLatin1(), digest("13.004"));
    EXPECT_NE(section.toLatin1(), digest("13.003"));
}

TEST(LibSpec, WebAddressesAreBuildTimeValuesWithTheLanguagesPages)
{
    auto lang = std::make_shared<TLang>(homePath(), QStringLiteral("<Zentrovo>"));
    lang->SetSource(3);
    SetLang(lang);
    const QString site = GetWebSiteUrl(false, false);
    EXPECT_TRUE(site.endsWith(QStringLiteral(".invalid"))) << site.toStdString();
    EXPECT_EQ(GetWebSiteUrl(true, true), site + QStringLiteral("?ot=ztv"));
    EXPECT_EQ(GetHelpPageUrl(false), site + QStringLiteral("/help.html"));
    EXPECT_EQ(GetHowToPageUrl(true), site + QStringLiteral("/howto.html?ot=ztv"));
    // The English videos are pages of the build's site; a language may name
    // a full address of its own.
    const struct {
        QString text;
        QString address;
    } videos[] = {
        {GetLangText(17002), site + QStringLiteral("/videos/discover-ztv-in-40-seconds")},
        {GetLangText(17004), site + QStringLiteral("/videos/ztv-in-120-seconds")},
        {GetLangText(17006), site + QStringLiteral("/videos/delete-duplicates-smartphone-cloud-pc")},
        {QStringLiteral("videos/other"), site + QStringLiteral("/videos/other")},
        {QStringLiteral("https://video.test/watch?v=1"), QStringLiteral("https://video.test/watch?v=1")},
        {QString(), QString()},
    };
    for (const auto& v : videos)
        EXPECT_EQ(GetVideoPageUrl(v.text), v.address) << v.text.toStdString();
    SetLang(nullptr);

    const int32_t saved = Settings.EAPIHH.load();
    Settings.EAPIHH = 1;
    const QString first = GetWebServiceBaseUrl();
    Settings.EAPIHH = 2;
    const QString second = GetWebServiceBaseUrl();
    Settings.EAPIHH = 0;
    EXPECT_NE(first, second);
    EXPECT_EQ(GetWebServiceBaseUrl(), second) << "any other value: current systems' variant";
    EXPECT_TRUE(first.contains(QStringLiteral(".invalid/")) && second.contains(QStringLiteral(".invalid/")));
    Settings.EAPIHH = saved;
}

TEST(LibSpec, SmallHelpers)
{
    EXPECT_EQ(ParseVersion(QStringLiteral("13.004")), std::make_pair(13, 4));
    for (const char* notVersion : {"13", "", "x.4", "13.y", "."})
        EXPECT_EQ(ParseVersion(QString::fromLatin1(notVersion)), std::make_pair(0, 0)) << notVersion;

    EXPECT_EQ(CheckStateToMode(false, false), 0);
    EXPECT_EQ(CheckStateToMode(false, true), 0);
    EXPECT_EQ(CheckStateToMode(true, false), 1);
    EXPECT_EQ(CheckStateToMode(true, true), 255);
}

TEST(LibSpec, ReadTextFileHeadKeepsTheUtf16MarkAndReadsOtherBytesAs8BitText)
{
    const QString folder = homePath() + QStringLiteral("/heads");
    struct Case {
        const char* name;
        QByteArray bytes;
        int32_t count;
        QString expected;
    };
    const Case cases[] = {
        {"utf16", QByteArray("\xFF\xFE" "a\0b\0c\0", 8), 1024, QStringLiteral("\uFEFFabc")},
        // An odd count gives half the bytes as characters.
        {"utf16cut", QByteArray("\xFF\xFE" "a\0b\0c\0", 8), 5, QStringLiteral("\uFEFFa")},
        {"short", QByteArray("\xFF", 1), 1024, QStringLiteral("\u00FF")},
        {"empty", QByteArray(), 1024, QString()},
        {"utf8", QByteArray("caf\xC3\xA9"), 1024, QStringLiteral("caf\u00E9")},
        // A preview cut inside a character stays UTF-8.
        {"utf8cut", QByteArray("caf\xC3\xA9"), 4, QStringLiteral("caf")},
        {"cp1252", QByteArray("caf\xE9 \x80"), 1024, QStringLiteral("caf\u00E9 \u20AC")},
        {"head", QByteArray(2000, 'x'), 1024, QString(1024, u'x')},
    };
    for (const Case& c : cases) {
        const QString path = folder + u'/' + QString::fromLatin1(c.name);
        writeFile(path, c.bytes);
        EXPECT_EQ(ReadTextFileHead(path, c.count), c.expected) << c.name;
    }
    EXPECT_THROW(ReadTextFileHead(folder + QStringLiteral("/missing"), 1024), ExceptionEx);
}

TEST(LibSpec, ThumbCacheReportCountsEachSubFolder)
{
    const QString cache = homePath() + QStringLiteral("/.cache/thumbnails");
    QDir(cache).removeRecursively();
    EXPECT_EQ(ThumbCacheReport(), QString()) << "no cache, nothing to report";

    writeFile(cache + QStringLiteral("/normal/a.png"), QByteArray(10, 'a'));
    writeFile(cache + QStringLiteral("/normal/b.png"), QByteArray(5, 'b'));
    writeFile(cache + QStringLiteral("/fail/gnome-thumbnail-factory/c.png"), QByteArray(3, 'c'));
    QDir().mkpath(cache + QStringLiteral("/large"));
    EXPECT_EQ(ThumbCacheReport(), QStringLiteral("Thumbnails cache location:") + cache
                                      + QStringLiteral("\r\nfail\tFiles=1\tFilesize=3\r\n"
                                                       "large\tFiles=0\tFilesize=0\r\n"
                                                       "normal\tFiles=2\tFilesize=15\r\n"));
    QDir(cache).removeRecursively();
}

} // namespace
