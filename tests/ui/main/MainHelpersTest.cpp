#include "support/LogCapture.h"
#include "ui/main/lifecycle/MainCreateSteps.h"
#include "ui/main/config/MainSensibilityLevels.h"
#include "ui/main/config/MainStartChoices.h"
#include "ui/main/folders/MainTreeEvents.h"
#include "ui/main/lifecycle/MainWaitCursor.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <stdexcept>

namespace {

TEST(SensibilityLevels, DesignTrackGivesTheLevelPositions)
{
    const TSensibilityLevels levels(194, 123, 7);
    const int32_t expected[] = {194, 213, 233, 253, 273, 293, 313};
    ASSERT_EQ(levels.NumLevels(), 7);
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_EQ(levels.Position(i), expected[i]) << i;
    EXPECT_EQ(levels.MiddleLevel(), 3);
    EXPECT_EQ(levels.CursorTop(3, 8), 251);
    EXPECT_EQ(levels.CursorTop(6, 8), 311);
    EXPECT_EQ(levels.MarkTop(0), 195);
}

TEST(SensibilityLevels, OnlyZeroToCountLessOneAreLevels)
{
    const TSensibilityLevels levels(194, 123, 7);
    for (const int32_t level : {0, 3, 6})
        EXPECT_TRUE(levels.IsLevel(level)) << level;
    for (const int32_t level : {-1, 7, 1000, INT32_MIN})
        EXPECT_FALSE(levels.IsLevel(level)) << level;
}

TEST(SensibilityLevels, BrushesFollowTheEnabledState)
{
    const TColor cursor = 0x0000FF, track = 0x808080, disabled = 0xC0C0C0;
    const TSensibilityBrushes on = SensibilityBrushes(true, cursor, track, disabled);
    EXPECT_EQ(on.Cursor, cursor);
    EXPECT_EQ(on.Track, track);
    EXPECT_EQ(on.Marks, AdjustColorHsl(track, -0.05f, 0, 0));
    EXPECT_NE(on.Marks, track);
    const TSensibilityBrushes off = SensibilityBrushes(false, cursor, track, disabled);
    EXPECT_EQ(off.Cursor, AdjustColorHsl(track, -0.1f, 0, 0));
    EXPECT_EQ(off.Track, disabled);
    EXPECT_EQ(off.Marks, disabled);
}

TEST(WaitCursor, NestedEntersRestoreOnlyAtTheOutermostLeave)
{
    QStringList calls;
    TWaitCursor cursor([&] { calls << QStringLiteral("show"); }, [&] { calls << QStringLiteral("restore"); });
    cursor.Enter();
    cursor.Enter();
    EXPECT_EQ(calls, QStringList{QStringLiteral("show")});
    cursor.Leave();
    EXPECT_EQ(cursor.Depth(), 1);
    EXPECT_EQ(calls, QStringList{QStringLiteral("show")});
    cursor.Leave();
    EXPECT_EQ(calls, (QStringList{QStringLiteral("show"), QStringLiteral("restore")}));
    // A stray Leave must not restore a cursor twice.
    cursor.Leave();
    EXPECT_EQ(cursor.Depth(), 0);
    EXPECT_EQ(calls.size(), 2);
    {
        TWaitCursorScope scope(cursor);
        EXPECT_EQ(cursor.Depth(), 1);
    }
    EXPECT_EQ(calls.size(), 4);
}

class RecordingTree : public TLocationTreeEvents {
public:
    QStringList calls;
    void RefreshTree() override { calls << QStringLiteral("Refresh"); }
    void ClearFileList() override { calls << QStringLiteral("ClearFiles"); }
    void LoadNodeContent(TTreeExNode*, bool watch, bool keep) override
    {
        calls << QStringLiteral("Load %1 %2").arg(int(watch)).arg(int(keep));
    }
    void ReleaseWatchers(TTreeExNode*, int32_t kind) override { calls << QStringLiteral("Release %1").arg(kind); }
    void ReleaseNodeWatchers(TTreeExNode*) override { calls << QStringLiteral("ReleaseAll"); }
    void OnExclusiveNodeChecked(TTreeExNode*, bool checked) override
    {
        calls << QStringLiteral("Exclusive %1").arg(int(checked));
    }
};

TEST(TreeExDirsEvent, EachEventDrivesTheLocationTreeInOrder)
{
    const struct {
        int32_t event;
        QStringList calls;
    } cases[] = {
        {1, {"Refresh"}},
        {2, {"Load 1 0", "Refresh"}},
        {3, {}},
        {4, {"ClearFiles", "Load 0 1", "Refresh"}},
        // The list is emptied before the file watcher goes.
        {5, {"ClearFiles", "Release 2", "Refresh"}},
        {6, {"Exclusive 1", "Refresh"}},
        {7, {"Refresh"}},
        {8, {"Exclusive 0", "Refresh"}},
        {9, {"ReleaseAll"}},
        {10, {"Release 1"}},
        {0, {}},
        {11, {}},
        {-1, {}},
    };
    for (const auto& c : cases) {
        RecordingTree tree;
        TreeExDirsEvent(tree, nullptr, c.event);
        EXPECT_EQ(tree.calls, c.calls) << c.event;
    }
}

TEST(ThreadCountChoices, ZeroUpToTheSmallerOfProcessorsAndCeiling)
{
    EXPECT_EQ(ThreadCountChoices(8, 24),
              (QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8"}));
    EXPECT_EQ(ThreadCountChoices(8, 4), (QStringList{"0", "1", "2", "3", "4"}));
    EXPECT_EQ(ThreadCountChoices(8, 0), QStringList{"0"});
    EXPECT_TRUE(ThreadCountChoices(8, -1).isEmpty());
}

TEST(ForceSimilarityLogText, EmptyListOrOneNumberedLinePerName)
{
    EXPECT_EQ(ForceSimilarityLogText({}), QStringLiteral("Empty list"));
    EXPECT_EQ(ForceSimilarityLogText({QStringLiteral("a|b"), QStringLiteral("c|d")}),
              QStringLiteral("Key0000:a|b\r\nKey0001:c|d\r\n"));
    QStringList many;
    for (int i = 0; i < 10001; ++i)
        many << QStringLiteral("x");
    // Wider numbers are not cut.
    EXPECT_TRUE(ForceSimilarityLogText(many).endsWith(QStringLiteral("Key10000:x\r\n")));
}

TEST(MainCreateSteps, RunInOrderWithFiveNumberedPairs)
{
    zt::test::LogCapture log;
    QList<TMainCreateStep> ran;
    RunMainCreateSteps([&](TMainCreateStep step) { ran.append(step); });
    ASSERT_EQ(ran.size(), 40);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(int(ran[i]), i + 1);
    const QStringList records = log.records(QStringLiteral("Main"));
    QStringList steps;
    for (const QString& record : records)
        if (record.contains(QLatin1String("Step")))
            steps << record;
    ASSERT_EQ(steps.size(), 11);
    for (int i = 0; i < 5; ++i) {
        const QString begin = steps[2 * i], end = steps[2 * i + 1];
        EXPECT_TRUE(begin.startsWith(QLatin1String("MainCreate: Begin Step "))) << begin.toStdString();
        EXPECT_EQ(end, QString(begin).replace(QLatin1String("Begin"), QLatin1String("End")));
    }
    EXPECT_EQ(steps.last(), QStringLiteral("MainCreate: Begin/End Step (All steps finished)"));
}

TEST(MainCreateSteps, AFailingStepStopsWithoutItsEndLine)
{
    zt::test::LogCapture log;
    QList<TMainCreateStep> ran;
    EXPECT_THROW(RunMainCreateSteps([&](TMainCreateStep step) {
                     ran.append(step);
                     if (step == TMainCreateStep::DiskList)
                         throw std::runtime_error("disk list");
                 }),
                 std::runtime_error);
    EXPECT_EQ(ran.last(), TMainCreateStep::DiskList);
    const QString text = log.text();
    EXPECT_EQ(text.count(QLatin1String("Begin Step")), 2);
    EXPECT_EQ(text.count(QLatin1String("End Step")), 1);
    EXPECT_FALSE(text.contains(QLatin1String("All steps finished")));
}

} // namespace
