// The start-up's check of the FFmpeg libraries: found and bound with their
// versions logged, or refused, unbound or of another major version, after
// which media is off, the program goes on and no wrapper can be built.

#include "AVcodecTestSupport.h"
#include "decode/AVcodec.h"
#include "decode/AVcodecMediaState.h"
#include "foundation/ExceptionEx.h"
#include "support/LogCapture.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace avcodectest;

namespace {

// FreeRessources on both sides means each test starts with no library loaded and leaves none
// behind.
class AVcodecLibrariesTest : public testing::Test {
protected:
    void SetUp() override { FreeRessources(); }
    void TearDown() override { FreeRessources(); }

    zt::test::LogCapture log;
};

// "libavutil 57.28.100" for each library that `ffmpeg -version` lists.
QStringList VersionsOfFfmpegTool()
{
    // ffmpeg -version lists each library as built and as run, e.g. "libavutil 57. 28.100 / 57.
    // 28.100". The pattern keeps the name and the three numbers after the slash, without the
    // spaces.
    const ToolRun run = RunTool(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-version")});
    static const QRegularExpression line(QStringLiteral("^(lib\\w+)\\s+\\d+\\.\\s*\\d+\\.\\s*\\d+ / +(\\d+)\\.\\s*(\\d+)\\.\\s*(\\d+)"),
                                         QRegularExpression::MultilineOption);
    QStringList versions;
    for (const QRegularExpressionMatch& m : line.globalMatch(QString::fromUtf8(run.out)))
        versions << QStringLiteral("%1 %2.%3.%4").arg(m.captured(1), m.captured(2), m.captured(3), m.captured(4));
    return versions;
}

TEST_F(AVcodecLibrariesTest, TheSystemsLibrariesLoadAndTheLogNamesTheirVersionsAsTheFfmpegToolDoes)
{
    ASSERT_EQ(InstallAndLoadLib(), 0);
    EXPECT_TRUE(IsAVcodecLoaded());
    EXPECT_TRUE(IsMediaSearchOn());
    EXPECT_TRUE(MediaOffText().isEmpty());
    // 5.1 lacks it; the binding goes on without it.
    EXPECT_EQ(platform::gFfmpeg.av_packet_side_data_get, nullptr);
    EXPECT_NE(platform::gFfmpeg.avcodec_send_packet, nullptr);

    const QStringList versions = VersionsOfFfmpegTool();
    ASSERT_GE(versions.size(), 5);
    const QString text = log.text();
    for (const QString lib : {"libavutil", "libavcodec", "libavformat", "libswscale", "libswresample"}) {
        // ffmpeg lists more libraries than these five. The trailing space keeps a name from
        // matching a longer one, and exactly one line must match each.
        const QStringList matching = versions.filter(QRegularExpression(u'^' + lib + u' '));
        ASSERT_EQ(matching.size(), 1) << lib.toStdString();
        EXPECT_TRUE(text.contains(matching.first())) << matching.first().toStdString();
    }
    EXPECT_EQ(log.count(QStringLiteral("FFmpeg libraries unusable")), 0);
    EXPECT_NO_THROW(TAVcodec());
}

TEST_F(AVcodecLibrariesTest, TheNameFunctionsAnswerTheSonames)
{
    // Each name carries the major version the binding expects, the same 59 that the failure texts
    // below cite for libavcodec.
    EXPECT_EQ(GetAvcodecDllName(), "libavcodec.so.59");
    EXPECT_EQ(GetAvformatDllName(), "libavformat.so.59");
    EXPECT_EQ(GetAvutilDllName(), "libavutil.so.57");
    EXPECT_EQ(GetSwresampleDllName(), "libswresample.so.4");
    EXPECT_EQ(GetSwscaleDllName(), "libswscale.so.6");
}

// One way to break libavcodec: a soname the loader refuses to open, a symbol it lacks, or a
// libavcodec reporting another major version.
struct FailureCase {
    const char* name;
    QByteArray refuse;
    QByteArray lack;
    bool otherMajor;
    const char* why; // in the Error record and the media state's text
    bool loadMessage; // "AVcodec: LoadLibraryEx avcodec failed!"
};

class AVcodecLibrariesFailureTest : public AVcodecLibrariesTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(AVcodecLibrariesFailureTest, AnswersTwoLogsOnceWhatFailedAndLeavesMediaOffWithoutWrappers)
{
    const FailureCase& c = GetParam();
    ScriptedLoader loader;
    loader.Refuse = c.refuse;
    loader.Lack = c.lack;
    loader.OtherAvcodecMajor = c.otherMajor;

    // Every failure gives 2. Only a refused open logs the LoadLibraryEx message, the Extra_x32.lib
    // message comes each time, and the media state's text is logged once and also kept in an
    // AVcodec record.
    EXPECT_EQ(InstallAndLoadLib(loader), 2);

    EXPECT_EQ(log.count(QStringLiteral("AVcodec: LoadLibraryEx avcodec failed!")), c.loadMessage ? 1 : 0);
    EXPECT_EQ(log.count(QStringLiteral("Extra_x32.lib load Dll failed!")), 1);
    const QString offText = MediaOffText();
    EXPECT_FALSE(IsMediaSearchOn());
    EXPECT_TRUE(offText.contains(QStringLiteral("libavcodec.so.59 (")));
    EXPECT_TRUE(offText.contains(QLatin1String(c.why))) << offText.toStdString();
    EXPECT_TRUE(offText.contains(QStringLiteral("Debian packages providing them: libavcodec59.")));
    EXPECT_TRUE(offText.contains(QStringLiteral("Similar images, videos and audio cannot be searched.")));
    // The other four are fine and not named.
    EXPECT_FALSE(offText.contains(QStringLiteral("libavformat")));
    EXPECT_EQ(log.count(offText), 1);
    EXPECT_TRUE(log.records(QStringLiteral("AVcodec")).contains(QStringLiteral("InstallAndLoadLib: ") + offText));

    // Nothing half-loaded stays behind for the wrapper.
    EXPECT_FALSE(IsAVcodecLoaded());
    // The constructor must throw; a build that does not throw falls through to ADD_FAILURE.
    try {
        TAVcodec wrapper;
        ADD_FAILURE() << "a wrapper was built";
    } catch (const ExceptionEx& e) {
        EXPECT_EQ(e.Message, "AVcodec: Error with Dlls!");
        EXPECT_EQ(e.SourceFile, "AVcodec");
        EXPECT_EQ(e.FunctionName, "TAVcodec");
        EXPECT_EQ(e.Level, LOG_ERROR);
        EXPECT_EQ(e.ErrorCode, -1);
    }

    // A later check with the libraries there turns media on again.
    EXPECT_EQ(InstallAndLoadLib(), 0);
    EXPECT_TRUE(IsMediaSearchOn());
}

// The name field names each instance, so the failures show as .../refused, .../lacking and
// .../otherMajor.
INSTANTIATE_TEST_SUITE_P(
    Failures, AVcodecLibrariesFailureTest,
    testing::Values(FailureCase{"refused", "libavcodec.so.59", {}, false, "cannot open shared object file: refused", true},
                    FailureCase{"lacking", {}, "avcodec_send_packet", false, "undefined symbol: avcodec_send_packet", false},
                    FailureCase{"otherMajor", {}, {}, true, "major version 60, expected 59", false}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(AVcodecLibrariesTest, LoadingAgainKeepsTheLoadedLibrariesAndBindsEveryNameAgain)
{
    ScriptedLoader loader;
    // Five opens, one per library, and more than 70 symbol lookups.
    ASSERT_FALSE(LoadRessources(loader));
    EXPECT_EQ(loader.Opens, 5);
    const int lookups = loader.Lookups;
    EXPECT_GT(lookups, 70);

    // The second call opens nothing new but looks every symbol up again. The libraries are freed
    // inside the body because the local loader is gone before TearDown runs.
    EXPECT_FALSE(LoadRessources(loader));
    EXPECT_EQ(loader.Opens, 5);
    EXPECT_EQ(loader.Lookups, 2 * lookups);
    // The loader closes what it opened.
    FreeRessources();
}

} // namespace
