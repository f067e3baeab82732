// The switches and codes of key Enable, and the web service's.

#include "SettingsTestSupport.h"

#include "settings/SettingsSwitches.h"
#include "settings/SettingsWebService.h"

#include <gtest/gtest.h>

using settingstest::SettingsFixture;
using SettingsSwitchesTest = SettingsFixture;

TEST_F(SettingsSwitchesTest, WorkerPriorityCodes)
{
    struct Case {
        uint8_t stp;
        int32_t code;
    };
    // Codes 0 to 6 come back unchanged; 7 and anything higher, up to 255, give 1.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{3, 3}, Case{6, 6}, Case{7, 1}, Case{200, 1}, Case{255, 1}}) {
        Settings.STP.store(c.stp);
        EXPECT_EQ(WorkerPriorityCode(), c.code) << int(c.stp);
    }
    // The first load creates key Enable; STP is then stored as 259 and read back as its low byte
    // 3, a code within the table.
    RegistryLoadStep1();
    writeInt(key("Enable"), "STP", 259);
    RegistryLoadStep1();
    EXPECT_EQ(WorkerPriorityCode(), 3);
}

TEST_F(SettingsSwitchesTest, CodesBeyondTheirTablesTakeTheirOtherRow)
{
    struct Share {
        int32_t code;
        TShareListing listing;
    };
    // 1 and 2 each choose a listing; 0 and 3 give None.
    for (const Share& c : {Share{1, TShareListing::ShareEnum}, Share{2, TShareListing::ResourceEnum},
                           Share{0, TShareListing::None}, Share{3, TShareListing::None}}) {
        Settings.NetEnumAlgo.store(c.code);
        EXPECT_EQ(ShareListing(), c.listing) << c.code;
    }

    struct Refresh {
        int32_t bits;
        bool missing, changed;
    };
    // Bit 1 gates both checks, bit 2 adds marking missing items and bit 4 marking changed ones: 3
    // marks missing, 5 marks changed, 7 and 0xFF both, while 6, without bit 1, marks nothing.
    for (const Refresh& c : {Refresh{7, true, true}, Refresh{6, false, false}, Refresh{3, true, false},
                             Refresh{5, false, true}, Refresh{1, false, false}, Refresh{0xFF, true, true}}) {
        Settings.SDGRefresh.store(c.bits);
        EXPECT_EQ(RefreshDisplayChecks().bMarkMissing, c.missing) << c.bits;
        EXPECT_EQ(RefreshDisplayChecks().bMarkChanged, c.changed) << c.bits;
    }

    struct Heif {
        int32_t code;
        THeifLock lock;
    };
    // 0, 1 and 2 each choose a scope; 3 falls back to None.
    for (const Heif& c : {Heif{0, THeifLock::None}, Heif{1, THeifLock::DecodeCall}, Heif{2, THeifLock::WholeFile},
                          Heif{3, THeifLock::None}}) {
        Settings.HeifCS.store(c.code);
        EXPECT_EQ(HeifLockScope(), c.lock) << c.code;
    }

    struct Thumb {
        TMediaKind kind;
        int32_t code;
        bool removable;
        bool cache;
    };
    // For images and audio, code 3 uses the system cache on any drive and code 2 only on a
    // removable one; on a removable drive neither video code 0 nor 1 uses it.
    const Thumb thumbs[] = {
        {TMediaKind::Image, 3, false, true},  {TMediaKind::Image, 2, false, false}, {TMediaKind::Image, 2, true, true},
        {TMediaKind::Video, 1, true, false},  {TMediaKind::Video, 0, true, false},  {TMediaKind::Audio, 2, true, true},
        {TMediaKind::Audio, 3, false, true},
    };
    for (const Thumb& c : thumbs) {
        // Each row starts from the defaults, so only one kind's code differs from them.
        SetDefaultSettings(true);
        (c.kind == TMediaKind::Image   ? Settings.ThumbCachePhoto
         : c.kind == TMediaKind::Video ? Settings.ThumbCacheVideo
                                       : Settings.ThumbCacheAudio)
            .store(c.code);
        EXPECT_EQ(UseSystemThumbnailCache(c.kind, c.removable), c.cache) << int(c.kind) << " " << c.code;
    }

    // Video thumbnails come from the fingerprint frames by default and ThumbMethodVideo at 1 turns
    // that off; JpegAlt turns libjpeg on even when negative.
    EXPECT_TRUE(VideoThumbnailFromFingerprintFrames());
    Settings.ThumbMethodVideo.store(1);
    EXPECT_FALSE(VideoThumbnailFromFingerprintFrames());
    EXPECT_FALSE(JpegFingerprintThroughLibjpeg());
    Settings.JpegAlt.store(-3);
    EXPECT_TRUE(JpegFingerprintThroughLibjpeg());
}

TEST_F(SettingsSwitchesTest, DeveloperCodesAndHiddenFolders)
{
    // Of the three codes, only the one equal to kDeveloperCode turns either switch on.
    for (const int32_t code : {0, 8512, 8513}) {
        Settings.DbgCode.store(code);
        Settings.VideoTutoForce.store(code);
        EXPECT_EQ(DeveloperDisplaysOn(), code == kDeveloperCode) << code;
        EXPECT_EQ(ForcedVideoMatchesOn(), code == kDeveloperCode) << code;
    }
    // The thread number -1 is written as "-", and the label keeps the same width.
    EXPECT_EQ(ScanDebugLabel(0, 4), QStringLiteral("GP0     # Threads: 4"));
    EXPECT_EQ(ScanDebugLabel(-1, 0), QStringLiteral("GP-     # Threads: 0"));

    // SkipHiddenDir at 1 both hides the option and stops the scan entering hidden folders, even
    // when the caller asks for them.
    EXPECT_TRUE(HiddenFoldersOptionOffered());
    EXPECT_TRUE(ScanEntersHiddenFolders(true));
    EXPECT_FALSE(ScanEntersHiddenFolders(false));
    Settings.SkipHiddenDir.store(1);
    EXPECT_FALSE(HiddenFoldersOptionOffered());
    EXPECT_FALSE(ScanEntersHiddenFolders(true));
}

TEST_F(SettingsSwitchesTest, NothingIsSentWhileSendingIsOff)
{
    EXPECT_TRUE(HttpSendAllowed());
    EXPECT_EQ(logCount("Http Send blocked for debugging!"), 0);
    // With S2S at 0 each call is refused and logs one warning naming GetHTTP.
    Settings.S2S.store(0);
    EXPECT_FALSE(HttpSendAllowed());
    EXPECT_FALSE(HttpSendAllowed());
    EXPECT_EQ(logCount("Http Send blocked for debugging!"), 2); // once per request held back
    EXPECT_EQ(logCount("[Warning]"), 2);
    EXPECT_TRUE(logText().contains("GetHTTP"));
}

TEST_F(SettingsSwitchesTest, CrashEventsAddressAndProxy)
{
    struct Detail {
        int32_t as2s, sc2s;
        TCrashDetail detail;
    };
    // AS2S at 0 or SC2S at 0 gives no detail; SC2S 1 gives the full detail, while 2 and -1 give
    // the reduced one.
    for (const Detail& c : {Detail{1, 0, TCrashDetail::None}, Detail{0, 1, TCrashDetail::None},
                            Detail{1, 1, TCrashDetail::Full}, Detail{1, 2, TCrashDetail::Reduced},
                            Detail{1, -1, TCrashDetail::Reduced}}) {
        Settings.AS2S.store(c.as2s);
        Settings.SC2S.store(c.sc2s);
        EXPECT_EQ(CrashEventDetail(), c.detail) << c.as2s << " " << c.sc2s;
        EXPECT_EQ(AutomaticServiceContactOn(), c.as2s != 0);
    }

    struct Crash {
        int32_t sc2s;
        const char* text;
        const char* sent;
    };
    // Reduced detail sends only the extension, from the last dot of the text before the tab: a dot
    // only in a folder name, as in "a.b/file", sends nothing, and ".hidden" is sent whole; SC2S 1
    // sends the text unchanged.
    const Crash crashes[] = {
        {2, "/home/u/docs/photo.jpg", ".jpg"},
        {2, "/home/u/docs/report.final.pdf\tSize=1234", ".pdf"},
        {2, "/home/u/a.b/file\tSize=5.5", ""},
        {2, "/home/u/docs/.hidden\tSize=5", ".hidden"},
        {1, "/home/u/docs/report.final.pdf\tSize=1234", "/home/u/docs/report.final.pdf\tSize=1234"},
    };
    Settings.AS2S.store(1);
    for (const Crash& c : crashes) {
        Settings.SC2S.store(c.sc2s);
        EXPECT_EQ(ThreadCrashTextToSend(QString::fromLatin1(c.text)), QString::fromLatin1(c.sent)) << c.text;
    }

    // Only code 1 picks address 1; 0, 2, 7 and -1 all give address 2.
    for (const auto& [code, address] : {std::pair{0, 2}, {1, 1}, {2, 2}, {7, 2}, {-1, 2}}) {
        Settings.EAPIHH.store(code);
        EXPECT_EQ(WebServiceAddressIndex(), address) << code;
    }

    Settings.ProxyHost.set(QStringLiteral("proxy.lan"));
    Settings.ProxyUsername.set(QStringLiteral("me"));
    Settings.ProxyPassword.set(QStringLiteral("secret"));
    // A host alone is not enough: the proxy is used only once ProxyON is 1, and its port is then
    // the default 8080.
    EXPECT_FALSE(ProxyInUse().has_value());
    Settings.ProxyON.store(1);
    const std::optional<TProxySettings> proxy = ProxyInUse();
    ASSERT_TRUE(proxy.has_value());
    EXPECT_EQ(proxy->Host, QStringLiteral("proxy.lan"));
    EXPECT_EQ(proxy->Port, 8080);
    EXPECT_EQ(proxy->Username, QStringLiteral("me"));
    EXPECT_EQ(proxy->Password, QStringLiteral("secret"));
}
