// Cell-hint timing, tip counting, text normalisation and the internal
// player's limits.

#include "SettingsTestSupport.h"

#include "settings/SettingsCellHint.h"
#include "settings/SettingsPlayer.h"
#include "settings/SettingsTextNormalise.h"
#include "settings/SettingsTips.h"

#include <gtest/gtest.h>

using settingstest::SettingsFixture;
using SettingsScanRulesTest = SettingsFixture;

namespace {

using TState = TCellHintTimer::TState;

// Mouse and timer events fed to the hint timer; in play each one maps to one fixed flag
// combination.
enum class Event { EnterThumb, MoveInThumb, LeaveThumb, OtherCell, EmptyCell, HintsOff, Timer };

// One expected outcome: the timer's state after the event and the actions it asked for.
struct Step {
    Event event;
    TState state;
    int32_t startMs; // 0: no (re)start
    bool show;
    bool hide;
};

// Sets both intervals, then feeds a new timer the steps in order and checks its state and actions
// after each one; what names the run in failure traces.
void play(int32_t timerOn, int32_t timerOff, const std::vector<Step>& steps, const char* what)
{
    Settings.TimerOn.store(timerOn);
    Settings.TimerOff.store(timerOff);
    TCellHintTimer hint;
    int index = 0;
    for (const Step& step : steps) {
        TCellHintTimer::TActions a;
        // Only Timer calls TimerExpired; each other event is a MouseMoved call with its own four
        // flags.
        switch (step.event) {
        case Event::EnterThumb:
            a = hint.MouseMoved(true, true, true, true);
            break;
        case Event::MoveInThumb:
            a = hint.MouseMoved(false, true, true, true);
            break;
        case Event::LeaveThumb:
            a = hint.MouseMoved(false, true, true, false);
            break;
        case Event::OtherCell:
            a = hint.MouseMoved(true, true, true, false);
            break;
        case Event::EmptyCell:
            a = hint.MouseMoved(true, false, true, false);
            break;
        case Event::HintsOff:
            a = hint.MouseMoved(false, true, false, true);
            break;
        case Event::Timer:
            a = hint.TimerExpired();
            break;
        }
        // The trace covers the checks below it, so a failure names the run and the step index.
        SCOPED_TRACE(std::string(what) + ", step " + std::to_string(index++));
        EXPECT_EQ(hint.state(), step.state);
        EXPECT_EQ(a.StartTimerMs, step.startMs);
        EXPECT_EQ(a.bShowHint, step.show);
        EXPECT_EQ(a.bHideHint, step.hide);
    }
}

} // namespace

TEST_F(SettingsScanRulesTest, CellHintShowsAfterTimerOnAndStaysForTimerOff)
{
    // Entering starts a TimerOn wait and hides any old hint. The first expiry shows the hint and
    // starts TimerOff, the second hides it, and the place stays spent until the mouse leaves and
    // comes back.
    play(1200, 8000,
         {
             {Event::EnterThumb, TState::Waiting, 1200, false, true},
             {Event::MoveInThumb, TState::Waiting, 0, false, false}, // moving meanwhile changes nothing
             {Event::Timer, TState::Shown, 8000, true, false},
             {Event::MoveInThumb, TState::Shown, 8000, false, false}, // each move starts the time again
             {Event::Timer, TState::Expired, 0, false, true},
             {Event::MoveInThumb, TState::Expired, 0, false, false}, // not again in the same place
             {Event::LeaveThumb, TState::OverCell, 0, false, true},
             {Event::MoveInThumb, TState::Waiting, 1200, false, false},
             {Event::EmptyCell, TState::OverCell, 0, false, true},
             {Event::HintsOff, TState::OverCell, 0, false, false},
         },
         "defaults");
    // A TimerOn of 0 asks for no timer, so the state stays Waiting.
    play(0, 8000,
         {
             {Event::EnterThumb, TState::Waiting, 0, false, true}, // the timer never runs
             {Event::MoveInThumb, TState::Waiting, 0, false, false},
         },
         "TimerOn 0");
    // A TimerOff of 0 starts no hide timer once the hint is shown.
    play(1200, 0,
         {
             {Event::EnterThumb, TState::Waiting, 1200, false, true},
             {Event::Timer, TState::Shown, 0, true, false}, // stays until the mouse leaves
             {Event::MoveInThumb, TState::Shown, 0, false, false},
             {Event::LeaveThumb, TState::OverCell, 0, false, true},
         },
         "TimerOff 0");
    play(-5, -1,
         {
             {Event::EnterThumb, TState::Waiting, 1200, false, true}, // negative intervals count as their defaults
             {Event::Timer, TState::Shown, 8000, true, false},
         },
         "negative intervals");
}

TEST_F(SettingsScanRulesTest, TipsShowAtTheirCountAndThenEveryTenth)
{
    struct Case {
        int32_t kind;
        std::vector<int> shownAt; // occasions, counted from 1
    };
    // Each kind has its own counter: it shows at its first threshold and then every tenth
    // occasion. Kind 2 shows at 7 and 17, kind 5 at 15 and 25, and kinds 0 and 1 at 1, 11 and 21.
    for (const Case& c : {Case{0, {1, 11, 21}}, Case{1, {1, 11, 21}}, Case{2, {7, 17}}, Case{4, {10, 20}},
                          Case{5, {15, 25}}}) {
        // Resets the counters, so each kind counts from its default.
        SetDefaultSettings(true);
        std::vector<int> shown;
        for (int occasion = 1; occasion <= 25; ++occasion) {
            if (CountTipOccasion(c.kind, true))
                shown.push_back(occasion);
        }
        EXPECT_EQ(shown, c.shownAt) << c.kind;
    }

    SetDefaultSettings(true);
    EXPECT_FALSE(CountTipOccasion(0, false));
    EXPECT_EQ(Settings.TipOnStarting1.load(), 1); // with hints off nothing moves
    // A counter of 0 or below never shows and is left unchanged.
    for (const int32_t value : {-1, 0}) {
        Settings.TipMoveCell.store(value);
        EXPECT_FALSE(CountTipOccasion(5, true));
        EXPECT_EQ(Settings.TipMoveCell.load(), value);
    }
    // Kind 3 has no counter, so it never shows.
    EXPECT_FALSE(CountTipOccasion(3, true));
    EXPECT_EQ(TipCounterOfKind(3), nullptr);
    // Kind 4's counter is the TipClicTabSearch setting itself, as the matching address shows.
    EXPECT_EQ(TipCounterOfKind(4), &Settings.TipClicTabSearch);
}

TEST_F(SettingsScanRulesTest, CompareTextsAreNormalisedByTheFilterBits)
{
    struct Case {
        int32_t bits;
        const char16_t* text;
        const char16_t* normalised;
    };
    // Bit 1 drops U+0020 spaces, bit 2 strips accents from Latin letters, bit 4 lowercases, and 7
    // does all three: "Canon EOS 5D" becomes "canoneos5d". Greek and ß are left as they are, and
    // with 12 only the lowercasing shows on "A B".
    const Case cases[] = {
        {7, u"Canon EOS 5D", u"canoneos5d"},  {4, u"Canon EOS 5D", u"canon eos 5d"},
        {0, u"Canon EOS 5D", u"Canon EOS 5D"}, {1, u"Canon EOS 5D", u"CanonEOS5D"},
        {6, u"H\u00E9l\u00E8ne", u"helene"},  {2, u"H\u00E9l\u00E8ne", u"Helene"},
        {2, u"\u01D5ber \u00C7a", u"Uber Ca"}, {2, u"\u03AC\u00DF", u"\u03AC\u00DF"}, // Greek, and no accent
        {12, u"A B", u"a b"},                  {1, u"a\u00A0b c", u"a\u00A0bc"},      // only U+0020
    };
    for (const Case& c : cases) {
        // The filter setting is read on each call, so each case sees its own bits.
        Settings.StrDistFilter.store(c.bits);
        EXPECT_EQ(NormaliseCompareText(QString::fromUtf16(c.text)), QString::fromUtf16(c.normalised))
            << c.bits << " " << QString::fromUtf16(c.text).toStdString();
    }
}

TEST_F(SettingsScanRulesTest, InternalPlayerLimits)
{
    // More audio is wanted while the buffer holds less than 15000 ms: 661500 / 44100 is exactly 15
    // s and stops it. A rate of 0 asks for nothing.
    EXPECT_TRUE(PlayerWantsMoreAudio(661499, 44100)); // 14999 ms
    EXPECT_FALSE(PlayerWantsMoreAudio(661500, 44100));
    EXPECT_FALSE(PlayerWantsMoreAudio(0, 0));
    // The cache-file limit is 5242880 bytes (5 * 1024 * 1024), and a file of exactly that size is
    // allowed.
    EXPECT_FALSE(PlayerCacheFileTooLarge(5242880));
    EXPECT_TRUE(PlayerCacheFileTooLarge(5242881));
    // A negative IPCS makes even an empty file too large.
    Settings.IPCS.store(-1);
    EXPECT_TRUE(PlayerCacheFileTooLarge(0));
}
