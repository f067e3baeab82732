/*
 * Checks the media player helpers against a RecordingMediaPlayer that lists each call it receives.
 * The tests cover play and stop, a failing step that ends the call, calls made while no player
 * exists, and the playing check over each mode.
 */
#include "foundation/Libclass.h"
#include "RecordingMediaPlayer.h"

#include <gtest/gtest.h>

namespace {

using zt::test::RecordingMediaPlayer;

TEST(LibclassPlayer, PlayStoresTheTagThenOpensAndPlays)
{
    RecordingMediaPlayer player;
    // Returns 0 once the tag is stored and then Open and Play have run, in that order.
    EXPECT_EQ(PlayMediaFile("/music/end.mp3", "item 7"), 0);
    EXPECT_EQ(player.Tag, "item 7");
    EXPECT_EQ(player.calls, QStringList({"Open /music/end.mp3", "Play"}));
    EXPECT_TRUE(IsMediaPlaying());

    StopMediaPlayer();
    // Stop and Close follow the two calls made by play.
    EXPECT_EQ(player.calls.mid(2), QStringList({"Stop", "Close"}));
    EXPECT_FALSE(IsMediaPlaying());
}

// A step that throws ends the call with 1; the player keeps what that step
// left, and nothing after it runs.
TEST(LibclassPlayer, AFailingStepGivesOneAndStopsThere)
{
    RecordingMediaPlayer player;
    // The step named here throws, so Play is never reached while the tag stays stored.
    player.failAt = "Open";
    EXPECT_EQ(PlayMediaFile("/music/missing.mp3", "item 3"), 1);
    EXPECT_EQ(player.calls, QStringList({"Open /music/missing.mp3"}));
    EXPECT_EQ(player.Tag, "item 3");
    EXPECT_FALSE(IsMediaPlaying());
}

TEST(LibclassPlayer, WithoutAPlayerNothingPlays)
{
    // This test depends on no player being set. Every helper must then do nothing, and
    // PlayMediaFile must return 1.
    ASSERT_EQ(gMediaPlayer, nullptr);
    EXPECT_EQ(PlayMediaFile("/music/end.mp3", "x"), 1);
    EXPECT_FALSE(IsMediaPlaying());
    StopMediaPlayer();
    DoNothing();
}

TEST(LibclassPlayer, PlayingOnlyInThePlayingMode)
{
    RecordingMediaPlayer player;
    // Every mode except mpPlaying must report that nothing is playing.
    for (TMPModes mode : {mpNotReady, mpStopped, mpRecording, mpSeeking, mpPaused, mpOpen}) {
        player.mode = mode;
        EXPECT_FALSE(IsMediaPlaying()) << mode;
    }
    player.mode = mpPlaying;
    EXPECT_TRUE(IsMediaPlaying());
}

} // namespace
