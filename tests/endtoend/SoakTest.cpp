// A soak of the main window: 300 user actions drawn at random from a table
// (searches of each mode, stops, closes and switches of tabs, popup menus,
// selections, sorts, the selection assistant, exports, trashing a copy,
// loading a profile, resizing) on a generated tree, under the sanitizers.
// The seed is ZENTROVO_SOAK_SEED when set, else drawn and printed; a failure
// names it, so that the same run can be replayed.

#include "MainWindowSession.h"
#include "ProgramRun.h"

#include "engine/Scan.h"
#include "engine/ScanList.h"
#include "model/ScanGroup.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanItem.h"
#include "ui/results/ScanGrid.h"
#include "ui/scantab/Scan2Tab.h"
#include "ui/scantab/ScanViewPage.h"
#include "ui/main/profiles/MainProfiles.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <functional>
#include <vector>

namespace endtoend {
namespace {

// Builds a Soak over an open session and calls its Step once per action, checking after each that
// the step ended within its bound and the main window still shows. Soak keeps the session, a
// random generator seeded with the run's seed, and a timer that answers any save dialog. Step
// draws an entry from a static table of named member pointers, runs it and lets posted events run.
// Each action first looks for what it needs (a shown grid, a tab, room for another search) and
// does nothing when that is absent. After the loop the test waits for every search and grid job to
// end, then closes the window and checks the setting was written.
constexpr int kActions = 300;
// More open searches add nothing the first few do not.
constexpr int kMostScans = 4;
// How long one action may take before the run counts as hung.
constexpr int kActionBoundMs = 60000;

// toUInt clears ok when the variable is unset or not a number, as with "abc" or an empty value,
// and a fresh global random value is used instead; "42" gives 42.
quint32 SoakSeed()
{
    bool ok = false;
    const quint32 given = qEnvironmentVariable("ZENTROVO_SOAK_SEED").toUInt(&ok);
    return ok ? given : QRandomGenerator::global()->generate();
}

class Soak {
public:
    // The generator takes the same seed as the tree, so a replay draws the same actions in the
    // same order. The answering timer runs for the whole life of the Soak, checking every 50 ms.
    Soak(MainWindowSession& session, const QString& tree, quint32 seed)
        : s(session)
        , m_tree(tree)
        , m_random(seed)
        , m_exports(session.Home() + QStringLiteral("/exports"))
    {
        QDir().mkpath(m_exports);
        // The export's save dialog, answered as a user would: a new name
        // in the temporary folder.
        m_answerFiles.setInterval(50);
        // Each visible file dialog gets the next numbered name, export-1.csv, then export-2.csv.
        // The accept is queued, so the dialog closes from the event loop after this callback has
        // returned.
        QObject::connect(&m_answerFiles, &QTimer::timeout, [this] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<QFileDialog*>(top); dialog && dialog->isVisible()) {
                    // Typed into the name box: selectFile leaves the box as
                    // it is while it has the focus, and the dialog then
                    // takes the folder for the answer and stays open.
                    const QString path = m_exports + QStringLiteral("/export-%1.csv").arg(++m_exported);
                    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    // A fatal assertion inside this lambda only leaves the lambda: the test
                    // records the failure and the timer keeps running.
                    ASSERT_NE(name, nullptr);
                    name->setText(path);
                    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
                }
        });
        m_answerFiles.start();
    }

    // Name goes into the history and the failure messages; Run points to one of Soak's actions,
    // which take no arguments.
    struct Action {
        const char* Name;
        void (Soak::*Run)();
    };

    static const std::vector<Action>& Table()
    {
        // A function-local static, so it is built once. Every entry is drawn with the same chance,
        // since Step bounds the draw by the table's size.
        static const std::vector<Action> table = {
            {"search identical files", &Soak::SearchIdentical},
            {"search similar media", &Soak::SearchSimilar},
            {"search media, any content", &Soak::SearchAnyContent},
            {"stop the shown search", &Soak::StopShown},
            {"close a tab", &Soak::CloseATab},
            {"switch tabs", &Soak::SwitchTabs},
            {"open and close the grid's popup", &Soak::GridPopup},
            {"open and close a tab's popup", &Soak::TabPopup},
            {"select all", &Soak::SelectAll},
            {"select all but the masters", &Soak::SelectCopies},
            {"unselect all", &Soak::UnselectAll},
            {"click a file", &Soak::ClickAFile},
            {"sort the files by size", &Soak::SortBySize},
            {"sort the files by date", &Soak::SortByDate},
            {"sort the groups by size", &Soak::SortGroups},
            {"open the selection assistant", &Soak::OpenAssistant},
            {"close the selection assistant", &Soak::CloseAssistant},
            {"export to a temporary folder", &Soak::Export},
            {"trash a selected copy", &Soak::TrashACopy},
            {"load a profile", &Soak::LoadProfile},
            {"resize the window", &Soak::Resize},
        };
        return table;
    }

    // Returns the action's name, so the caller can keep the history a failure prints.
    const char* Step()
    {
        // bounded(n) yields 0 to n-1, which for the table's 21 entries is an index from 0 to 20.
        const Action& action = Table()[m_random.bounded(quint32(Table().size()))];
        (this->*action.Run)();
        // Events the action posted run before the next one, as they would
        // between two clicks.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return action.Name;
    }

    int Exported() const { return m_exported; }

private:
    TScan* Shown() const { return s.ShownScan(); }
    TScanDrawGrid* ShownGrid() const
    {
        TScan* scan = Shown();
        return scan != nullptr ? s.GridOf(*scan) : nullptr;
    }
    // Only scans that show a tab are candidates. Returns nullptr when there are none, and every
    // caller then does nothing.
    TScan* AnyTab()
    {
        std::vector<TScan*> tabs;
        for (const auto& scan : s.List().Scans)
            if (s.TabOf(*scan) != nullptr)
                tabs.push_back(scan.get());
        return tabs.empty() ? nullptr : tabs[m_random.bounded(quint32(tabs.size()))];
    }

    // With kMostScans scans already in the list the action does nothing, and closing a tab makes
    // room again. The count before the start lets the wait recognise the new scan as the last one
    // in the list.
    void Search(int32_t mode)
    {
        if (int32_t(s.List().Scans.size()) >= kMostScans)
            return;
        const size_t before = s.List().Scans.size();
        s.Choose(mode, m_tree);
        s.StartScan(false);
        // The tree holds files for every mode: a search that shows no tab is
        // a fault, not a skipped action. A message of an earlier file job
        // may come meanwhile, so the tab is waited for whatever shows.
        EXPECT_TRUE(RunUntil(
            [&] { return s.List().Scans.size() > before && s.TabOf(*s.List().Scans.back()) != nullptr; },
            kActionBoundMs))
            << "no tab came for mode " << mode;
    }
    void SearchIdentical() { Search(smIdentical); }
    void SearchSimilar() { Search(smMediaSimilarContent); }
    void SearchAnyContent() { Search(smMediaNotSimilarContent); }

    // The click happens only while the stop button is visible and enabled, so a search that has
    // ended is left alone. A page that is not a TScanPage also leaves the action empty.
    void StopShown()
    {
        TScan* scan = Shown();
        auto* page = scan != nullptr ? dynamic_cast<TScanPage*>(scan->Page.get()) : nullptr;
        if (page != nullptr && page->sbStop->isVisible() && page->sbStop->isEnabled())
            QTest::mouseClick(page->sbStop, Qt::LeftButton);
    }

    void CloseATab()
    {
        if (TScan* scan = AnyTab()) {
            // Finds the scan by comparing pointers, never dereferencing scan, so it stays usable
            // once the scan may have been removed.
            const auto open = [&] {
                for (const auto& each : s.List().Scans)
                    if (each.get() == scan)
                        return true;
                return false;
            };
            s.ClickClose(*scan);
            // A job on the results refuses the close with a warning; the user
            // waits for it to end and clicks again.
            if (!RunUntil([&] { return !open(); }, 200) && s.IsEnded(*scan) && !scan->bCloseAfterStop) {
                RunUntil([&] { return !open() || scan->Grid == nullptr || !scan->Grid->IsJobRunning(); },
                         kActionBoundMs);
                if (open())
                    s.ClickClose(*scan);
            }
            // A running search asks first, then ends before it goes.
            s.WaitUntilClosed(scan, kActionBoundMs);
        }
    }

    void SwitchTabs()
    {
        if (TScan* scan = AnyTab())
            QTest::mouseClick(s.TabOf(*scan)->lCaption, Qt::LeftButton);
    }

    // Sends a context menu request, marked as coming from the mouse, at the target's centre, then
    // lets events run for up to 20 ms. Escape closes the menu if it showed. With a null menu, any
    // popup is left open for the caller.
    static void Popup(QWidget* target, QMenu* menu)
    {
        const QPoint at = target->rect().center();
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QCoreApplication::sendEvent(target, &request);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (menu != nullptr && menu->isVisible())
            QTest::keyClick(menu, Qt::Key_Escape);
    }
    void GridPopup()
    {
        if (TScanDrawGrid* grid = ShownGrid())
            Popup(grid->viewport(), grid->findChild<QMenu*>(QStringLiteral("pmScanGrid")));
    }
    void TabPopup()
    {
        if (TScan* scan = AnyTab())
            Popup(s.TabOf(*scan)->lCaption, s.TabOf(*scan)->pmTab);
    }

    // The grid gets the focus first, as a user's click would give it.
    void Key(int key, Qt::KeyboardModifiers modifiers)
    {
        if (TScanDrawGrid* grid = ShownGrid()) {
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key(key), modifiers);
        }
    }
    void SelectAll() { Key(Qt::Key_A, Qt::ControlModifier); }
    void SelectCopies() { Key(Qt::Key_W, Qt::ControlModifier); }
    void UnselectAll() { Key(Qt::Key_U, Qt::ControlModifier); }
    void SortBySize() { Key(Qt::Key_S, Qt::ControlModifier); }
    void SortByDate() { Key(Qt::Key_D, Qt::ControlModifier); }
    void SortGroups() { Key(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier); }
    void OpenAssistant() { Key(Qt::Key_S, Qt::ShiftModifier); }

    void CloseAssistant()
    {
        if (TScanDrawGrid* grid = ShownGrid())
            if (QWidget* assistant = dynamic_cast<QWidget*>(grid->SelectItemsForm()))
                assistant->close();
    }

    // The cell of a file other than its group's first, when one shows.
    bool CopyCell(TScanDrawGrid& grid, QPoint& at)
    {
        for (int32_t row = grid.TopRow(); row < grid.TopRow() + grid.VisibleRows(); ++row)
            for (int32_t col = grid.LeftCol() + 1; col < grid.LeftCol() + grid.VisibleCols(); ++col) {
                const QRect cell = grid.CellRect(col, row);
                if (!cell.isEmpty() && grid.viewport()->rect().contains(cell.center())) {
                    at = cell.center();
                    return true;
                }
            }
        return false;
    }
    void ClickAFile()
    {
        TScanDrawGrid* grid = ShownGrid();
        QPoint at;
        if (grid != nullptr && CopyCell(*grid, at))
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    // Does nothing when no grid shows or the grid holds no groups.
    void Export()
    {
        TScanDrawGrid* grid = ShownGrid();
        if (grid == nullptr || grid->Model().Groups().empty())
            return;
        QMenu* menu = grid->findChild<QMenu*>(QStringLiteral("pmScanGrid"));
        // The menu is kept open so that the export item's enabled and visible states can be read.
        // It is closed in both branches before anything else runs.
        Popup(grid->viewport(), nullptr);
        if (auto* item = menu != nullptr ? menu->findChild<QAction*>(QStringLiteral("miExportCSV")) : nullptr;
            item != nullptr && item->isEnabled() && item->isVisible()) {
            menu->close();
            item->trigger();
        } else if (menu != nullptr) {
            menu->close();
        }
    }

    // Selects a file outside the left column by clicking it, then presses Delete on the grid.
    void TrashACopy()
    {
        TScanDrawGrid* grid = ShownGrid();
        QPoint at;
        if (grid == nullptr || !CopyCell(*grid, at))
            return;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Delete);
    }

    // Uses the profile the test saved before the loop. A missing menu item skips the action.
    void LoadProfile()
    {
        if (QAction* item = s.Form().Profiles().FindProfileItem(QStringLiteral("soak")))
            item->trigger();
    }

    void Resize()
    {
        // Five sizes, from 640x480 up to 1920x1080, drawn evenly.
        const QSize sizes[] = {{800, 600}, {1024, 700}, {1366, 768}, {1920, 1080}, {640, 480}};
        s.Form().resize(sizes[m_random.bounded(quint32(std::size(sizes)))]);
    }

    MainWindowSession& s;
    const QString m_tree;
    QRandomGenerator m_random;
    const QString m_exports;
    QTimer m_answerFiles;
    int m_exported = 0;
};

// What a hang left open, for the failure message.
std::string OpenScansText(MainWindowSession& session)
{
    QStringList scans;
    for (const auto& scan : session.List().Scans)
        scans << QStringLiteral("scan status %1%2%3")
                     .arg(int(scan->ScanStatus))
                     .arg(scan->Grid != nullptr && scan->Grid->IsJobRunning() ? QStringLiteral(" grid busy") : QString())
                     .arg(scan->bCloseAfterStop ? QStringLiteral(" closing after stop") : QString());
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top != &session.Form())
            scans << QStringLiteral("window %1 \"%2\"%3")
                         .arg(QString::fromLatin1(top->metaObject()->className()), top->windowTitle())
                         .arg(top->isModal() ? QStringLiteral(" modal") : QString());
    return scans.join(QStringLiteral(", ")).toStdString();
}

TEST(SoakOfTheMainWindow, RandomUserActionsLeaveTheProgramAnsweringAndClosingWell)
{
    const quint32 seed = SoakSeed();
    std::printf("soak seed %u (replay with ZENTROVO_SOAK_SEED=%u)\n", seed, seed);
    std::fflush(stdout);
    SCOPED_TRACE(testing::Message() << "replay with ZENTROVO_SOAK_SEED=" << seed);

    MainWindowSession session;
    const QString tree = session.Home() + QStringLiteral("/tree");
    // The pictures and the script's files are both made from the run's seed, so the seed a failure
    // prints leads to the same inputs.
    MakePictureTree(tree + QStringLiteral("/pictures"), 6, seed);
    const Outcome made =
        RunScript(QStringLiteral("make-unattended-tree.py"), {QStringLiteral("--seed=%1").arg(seed), tree + QStringLiteral("/files")});
    ASSERT_EQ(made.ExitCode, 0) << made.StandardError.toStdString();
    session.Open(tree, QSize(1366, 768), smIdentical);
    // The profile is saved and the menu filled before the loop, so the load action finds its item.
    session.Form().Profiles().SaveProfile(QStringLiteral("soak"));
    session.Form().Profiles().FillProfilesMenu();
    ASSERT_NE(session.Form().Profiles().FindProfileItem(QStringLiteral("soak")), nullptr);

    Soak soak(session, tree, seed);
    QStringList done;
    for (int i = 0; i < kActions; ++i) {
        // The deadline is checked only after Step returns. The waits inside actions are bounded by
        // the same kActionBoundMs.
        const QDeadlineTimer bound(kActionBoundMs);
        done << QString::fromLatin1(soak.Step());
        // The message keeps the last ten actions: with 25 done, mid(15) gives entries 15 to 24.
        // With fewer than ten, max keeps the start at 0.
        ASSERT_FALSE(bound.hasExpired()) << "action " << i << " (" << done.back().toStdString() << ") hung; "
                                         << OpenScansText(session) << "; last actions: "
                                         << done.mid(std::max<qsizetype>(0, done.size() - 10)).join(QStringLiteral(", ")).toStdString();
        ASSERT_TRUE(session.Form().isVisible()) << "after action " << i << ": " << done.back().toStdString();
    }
    SCOPED_TRACE(done.mid(done.size() - 10).join(QStringLiteral(", ")).toStdString());

    // Still answering: a posted call runs, and the searches left end.
    bool answered = false;
    // A zero-delay call runs only when the event loop gets control, so answered becoming true
    // shows the loop is not blocked.
    QTimer::singleShot(0, &session.Form(), [&answered] { answered = true; });
    EXPECT_TRUE(RunUntil([&] { return answered; }, kActionBoundMs));
    // Passes only once every scan has ended and no grid still runs a job.
    EXPECT_TRUE(RunUntil([&] {
        for (const auto& scan : session.List().Scans)
            if (!session.IsEnded(*scan) || (scan->Grid != nullptr && scan->Grid->IsJobRunning()))
                return false;
        return true;
    }));
    session.TurnOverSetting();
    EXPECT_TRUE(session.CloseWindow());
    EXPECT_TRUE(session.SettingWritten());
}

} // namespace
} // namespace endtoend
