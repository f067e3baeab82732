/*
 * Tests single objects of a declared "Phone": how opening waits on a busy device, how content
 * kinds are chosen, which declared properties an opened object shows, and when an object holds the
 * device lock. Each test declares the phone's objects first and then builds a client on the
 * fixture's StepClock, so retry waits advance the clock by their length instead of taking real
 * time. SetUp gives every test a five-byte a.jpg in the phone folder.
 */
#include "locations/WpdObject.h"

#include "locations/WpdTestSupport.h"
#include "settings/Settings.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>

namespace {

// Content-type identifiers fed to WpdContentKind; the lowercased row shows the match is
// case-sensitive.
const QString kImage = QStringLiteral("{EF2107D5-A52A-4243-A26B-62D4176D7603}");
const QString kVideo = QStringLiteral("{9261B03C-3D78-4519-85E3-02C5E1F50BB9}");
const QString kUnspecified = QStringLiteral("{28D8D31E-249C-454E-AABC-34883168E634}");
const QString kContact = QStringLiteral("{EABA8313-4525-4707-9F0E-87C6808E9435}");

class WpdObjectTest : public wpdtest::WpdFixture {
protected:
    void SetUp() override
    {
        WpdFixture::SetUp();
        zt::test::makeFile(phone + QStringLiteral("/a.jpg"), "12345");
    }

    // Whether another thread opens an object of the device within `ms`.
    static bool OpensElsewhere(TWpdDevice& device, int ms)
    {
        auto other = std::async(std::launch::async, [&device] {
            TWpdObject object(device, QStringLiteral("a.jpg"), QString());
            return object.Open(nullptr);
        });
        // Waits up to ms, then to the end anyway, so the thread never outlives the device it
        // captured; the result says only whether it was done in time.
        const bool done = other.wait_for(std::chrono::milliseconds(ms)) == std::future_status::ready;
        other.wait();
        return done;
    }
};

TEST_F(WpdObjectTest, BusyDeviceIsAskedAgainWithinTheRetryTime)
{
    struct Case {
        const char* Name;
        int Busy;
        int RetrySeconds;
        int AbortAtSleep; // 0: never
        int32_t Result;
        int Sleeps;
        qsizetype BusyLines;
        qsizetype FailedLines;
    };
    // Retries sleep 200 ms each: with 2 s to retry, an always-busy object takes 10 sleeps (2000
    // ms) before kHrBusy with one busy and one failed line; busy for 3 asks gives 3 sleeps then
    // success; 0 s asks once without sleeping; an abort after the second sleep stops there and
    // logs only the failed line.
    const Case cases[] = {
        {"busy longer than the retry time", -1, 2, 0, platform::kHrBusy, 10, 1, 1},
        {"busy, then free", 3, 2, 0, 0, 3, 0, 0},
        {"setting 0 asks once", 1, 0, 0, platform::kHrBusy, 0, 1, 1},
        {"abort during the retries", -1, 2, 2, platform::kHrBusy, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DeclarePhone({{QStringLiteral("a.jpg"), QJsonObject{{QStringLiteral("busy"), c.Busy}}}});
        Settings.WPDRetryDurationOnBusy = c.RetrySeconds;
        // Sleeps is reset for each row but Now is not, so elapsed time is measured from start.
        clock.Sleeps = 0;
        const int64_t start = clock.Now;
        std::atomic<bool> abort{false};
        // Sleeps is already incremented when OnSleep runs, so an AbortAtSleep of 0 never matches
        // and abort stays false.
        clock.OnSleep = [&] { abort = clock.Sleeps == c.AbortAtSleep; };
        // Logged matches the whole message up to "\r", so "WPD failed!" does not count the busy
        // lines and the two are counted apart.
        const qsizetype busyBefore = Logged(QStringLiteral("WPD failed! Ressource busy!"));
        const qsizetype failedBefore = Logged(QStringLiteral("WPD failed!"));
        const auto wpd = wpdtest::Client(clock);
        TWpdObject object(PhoneOf(*wpd), QStringLiteral("a.jpg"), QStringLiteral("#Phone"));
        EXPECT_EQ(object.Open(&abort), c.Result);
        EXPECT_EQ(clock.Sleeps, c.Sleeps);
        EXPECT_EQ(clock.Now - start, 200 * c.Sleeps);
        EXPECT_EQ(Logged(QStringLiteral("WPD failed! Ressource busy!")) - busyBefore, c.BusyLines);
        EXPECT_EQ(Logged(QStringLiteral("WPD failed!")) - failedBefore, c.FailedLines);
        // Only a successful open keeps the device lock.
        EXPECT_EQ(object.HoldsLock(), c.Result == 0);
    }
}

TEST_F(WpdObjectTest, ContentKindsFollowTheTable)
{
    struct Case {
        QString ContentType;
        std::optional<QString> OriginalName;
        int32_t Kind;
    };
    // An explicit image or video type wins over the name; the unspecified type falls back to the
    // original name's extension, giving a generic file for an unknown or missing extension and
    // unspecified when there is no name; any other type stays unspecified.
    const Case cases[] = {
        {kImage, std::nullopt, WPD_CONTENT_IMAGE},
        {kVideo, QStringLiteral("x.jpg"), WPD_CONTENT_VIDEO},
        {kUnspecified, QStringLiteral("IMG_1.JPG"), WPD_CONTENT_IMAGE},
        {kUnspecified, QStringLiteral("clip.mp4"), WPD_CONTENT_VIDEO},
        {kUnspecified, QStringLiteral("song.mp3"), WPD_CONTENT_AUDIO},
        {kUnspecified, QStringLiteral("notes.txt"), WPD_CONTENT_GENERIC_FILE},
        {kUnspecified, QStringLiteral("README"), WPD_CONTENT_GENERIC_FILE},
        {kUnspecified, std::nullopt, WPD_CONTENT_UNSPECIFIED},
        {kContact, std::nullopt, WPD_CONTENT_UNSPECIFIED},
        {kImage.toLower(), std::nullopt, WPD_CONTENT_UNSPECIFIED},
        {platform::kContentTypeFolder, QStringLiteral("DCIM"), WPD_CONTENT_FOLDER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.ContentType + u' ' + c.OriginalName.value_or(QStringLiteral("-"))).toStdString());
        EXPECT_EQ(WpdContentKind(c.ContentType, c.OriginalName), c.Kind);
    }
}

TEST_F(WpdObjectTest, DeclaredPropertiesReachTheObject)
{
    zt::test::makeFile(phone + QStringLiteral("/IMG_1.JPG"), "abc");
    zt::test::makeFile(phone + QStringLiteral("/nameless"), "abc");
    zt::test::makeFile(phone + QStringLiteral("/contact"), "abc");
    // IMG_1.JPG is marked system; nameless lacks both names and contact lacks only the original
    // name.
    DeclarePhone({
        {QStringLiteral("IMG_1.JPG"), QJsonObject{{QStringLiteral("system"), true}}},
        {QStringLiteral("nameless"),
         QJsonObject{{QStringLiteral("missingNames"), QJsonArray{QStringLiteral("name"), QStringLiteral("originalName")}}}},
        {QStringLiteral("contact"),
         QJsonObject{{QStringLiteral("missingNames"), QJsonArray{QStringLiteral("originalName")}}}},
    });
    const auto wpd = wpdtest::Client(clock);
    TWpdDevice& device = PhoneOf(*wpd);

    TWpdObject image(device, QStringLiteral("IMG_1.JPG"), QStringLiteral("#Phone"));
    ASSERT_EQ(image.Open(nullptr), 0);
    EXPECT_EQ(image.eContentType, WPD_CONTENT_IMAGE);
    EXPECT_EQ(image.GetDisplayName(), QStringLiteral("IMG_1.JPG"));
    EXPECT_EQ(image.iObjectSize, 3);
    EXPECT_NE(image.ftDateModified, 0u);
    EXPECT_TRUE(image.bSystem);
    EXPECT_TRUE(image.bCanDelete);
    EXPECT_FALSE(image.bHidden);

    TWpdObject contact(device, QStringLiteral("contact"), QString());
    ASSERT_EQ(contact.Open(nullptr), 0);
    EXPECT_EQ(contact.eContentType, WPD_CONTENT_UNSPECIFIED);
    EXPECT_EQ(contact.GetDisplayName(), QStringLiteral("contact"));
    // Losing only the original name still leaves a display name, so nothing is logged.
    EXPECT_EQ(Logged(QStringLiteral("WPD unrecovered ObjectNames!")), 0);

    TWpdObject nameless(device, QStringLiteral("nameless"), QString());
    ASSERT_EQ(nameless.Open(nullptr), 0);
    // With both names missing none is read, the display name is empty and one "unrecovered" line
    // is logged.
    EXPECT_EQ(nameless.iNamesRead, 0);
    EXPECT_EQ(nameless.GetDisplayName(), QString());
    EXPECT_EQ(Logged(QStringLiteral("WPD unrecovered ObjectNames!")), 1);
}

TEST_F(WpdObjectTest, OnlyAnOpenObjectHoldsTheDeviceLock)
{
    DeclarePhone();
    const auto wpd = wpdtest::Client(clock);
    TWpdDevice& device = PhoneOf(*wpd);
    {
        // never is not opened and failed fails to open; neither may keep the lock after the scope,
        // or the open from another thread below would wait.
        TWpdObject never(device, QStringLiteral("a.jpg"), QString());
        TWpdObject failed(device, QStringLiteral("missing.jpg"), QString());
        EXPECT_LT(failed.Open(nullptr), 0);
        EXPECT_FALSE(failed.HoldsLock());
    }
    EXPECT_TRUE(OpensElsewhere(device, 5000));
    {
        TWpdObject open(device, QStringLiteral("a.jpg"), QString());
        ASSERT_EQ(open.Open(nullptr), 0);
        // The same thread may open more objects of the device meanwhile.
        TWpdObject second(device, QStringLiteral("a.jpg"), QString());
        // The lock is re-entrant for its thread: a second open by the holder succeeds at once.
        EXPECT_EQ(second.Open(nullptr), 0);
        // Releasing the second object early keeps its read properties usable, and the lock stays
        // held through open.
        second.ReleaseEarly();
        EXPECT_EQ(second.GetDisplayName(), QStringLiteral("a.jpg"));
        auto other = std::async(std::launch::async, [&device] {
            TWpdObject object(device, QStringLiteral("a.jpg"), QString());
            return object.Open(nullptr);
        });
        // The other thread stays blocked for the 100 ms while open holds the lock, and finishes
        // once open releases it.
        EXPECT_EQ(other.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
        open.ReleaseEarly();
        EXPECT_EQ(other.get(), 0);
    }
}

} // namespace
