// Every page of the real main window, a search's results among them, at the
// sizes users meet it: as it first opens (the design's client area) and
// maximised on the two screens users have most. Each control takes its
// click wherever it lies; at the opening size each page shows whole what it
// holds, each tab its caption, and the status bar a file's path and why a
// job left it, whole.

#include "MainWindowSession.h"
#include "ProgramLookInProcess.h"
#include "app/NewVersionWindow.h"
#include "app/Proxy.h"
#include "model/ScanGroupCriteria.h"
#include "model/ScanItem.h"
#include "model/ScanItemFaultText.h"
#include "model/ScanItemGroupState.h"
#include "support/ControlsAtTheirCentre.h"
#include "support/ControlsInView.h"
#include "support/EachPage.h"
#include "support/PumpUntil.h"
#include "ui/look/ThemedTabs.h"
#include "ui/main/profiles/MainProfiles.h"
#include "ui/main/profiles/ProfilesWindow.h"
#include "ui/main/scans/MainScanStartWindow.h"
#include "ui/results/ScanGrid.h"
#include "ui/scantab/ScanViewPage.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QTabWidget>
#include <QTest>

#include <functional>

namespace endtoend {
namespace {

// The client area the window opens with, and a maximised window's under a
// title bar on each screen.
const QSize kOpening(798, 568);
const QSize kMaximised[] = {QSize(1366, 748), QSize(1920, 1060)};

// The font a tab's caption is drawn with: the theme's tab font over the
// page control's, at the control's caption scale, when the theme draws its
// tabs.
QFont tabFont(const QTabBar& bar)
{
    TThemedTabLook storage;
    const auto* pages = qobject_cast<const QTabWidget*>(bar.parentWidget());
    if (pages == nullptr || ThemedTabLookOf(pages, storage) == nullptr)
        return bar.font();
    return ThemedTabCaptionFont(pages->font(), ThemedTabCaptionScale(pages));
}

// The window in the program's look, with a search's results open and the
// expert settings shown, so that every page a user can reach is there.
class WindowPagesLayout : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Paths longer than the status bar's room at the opening size.
        tree = session.Home() + QStringLiteral("/photos of the summer holidays by the sea");
        const QString copies = QStringLiteral("/copies kept for the album of the family");
        ASSERT_TRUE(QDir().mkpath(tree + copies));
        for (const QString& path : {QStringLiteral("/a.bin"), copies + QStringLiteral("/a.bin")}) {
            QFile file(tree + path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(QByteArray(4096, 'z')), 4096);
        }
        session.Open(tree, kOpening);
        ASSERT_TRUE(session.ScanToTheEnd());
        // A file a job left, whose path and reason the status bar shows.
        grid = session.GridOf(*session.LastScan());
        ASSERT_NE(grid, nullptr);
        file = grid->Model().GetCellItem(1, 1);
        ASSERT_NE(file, nullptr);
        file->GroupState->State = kItemInFault;
        file->GroupState->ErrorCode = kFaultMasterChanged;
        auto* expert = Form().findChild<QAbstractButton*>(QStringLiteral("cbShowParamsExpert"));
        ASSERT_NE(expert, nullptr);
        if (!expert->isChecked())
            expert->click();
    }

    void TearDown() override { session.EndWindow(); }

    TfMain& Form() { return session.Form(); }

    // Each page, in each search mode: identical files, then similar media
    // with its three kinds, each of which has criteria and filter pages.
    void ForEachPageOfEachMode(const std::function<void(const QString&)>& visit)
    {
        zt::test::ForEachPage(Form(), visit);
        session.Choose(smMediaSimilarContent, tree);
        for (const char* kind : {"sbImages", "sbVideos", "sbAudios"}) {
            auto* button = Form().findChild<QAbstractButton*>(QLatin1String(kind));
            ASSERT_NE(button, nullptr);
            if (!button->isChecked())
                button->click();
        }
        zt::test::ForEachPage(Form(), [&](const QString& page) { visit(QStringLiteral("media: ") + page); });
        session.Choose(smIdentical, tree);
    }

    void Resize(const QSize& size)
    {
        Form().resize(size);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        ASSERT_EQ(Form().size(), size);
    }

    MainWindowSession session{ProgramLookInProcess::AddSteps};
    ProgramLookInProcess look{session.Home()};
    QString tree;
    TScanDrawGrid* grid = nullptr;
    TScanItem* file = nullptr;
};

TEST_F(WindowPagesLayout, EveryControlOfEveryPageTakesItsClickAtEachSize)
{
    for (const QSize& size : {kOpening, kMaximised[0], kMaximised[1]}) {
        Resize(size);
        ForEachPageOfEachMode([&](const QString& page) {
            EXPECT_EQ(zt::test::CoveredControls(Form()).join(u'\n').toStdString(), "")
                << page.toStdString() << " at " << size.width() << "x" << size.height();
        });
    }
}

// The windows the main window opens of its own: the profiles, the start of a
// search, the proxy and a new version's news.
TEST_F(WindowPagesLayout, EveryControlOfTheWindowsDialogsTakesItsClick)
{
    const auto check = [](QWidget& dialog, const char* what) {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(zt::test::CoveredControls(dialog).join(u'\n').toStdString(), "") << what;
    };
    ASSERT_EQ(Form().Profiles().ShowProfilesDialog(), 0);
    ASSERT_NE(ProfilesDialog(), nullptr);
    check(*ProfilesDialog(), "profiles");
    CloseProfilesDialog();
    TScanStartDisplay start(&Form());
    start.SetCaption(QStringLiteral("Identification  [4]"));
    start.ShowCounters(QStringLiteral("1 234"), QStringLiteral("56"));
    start.Show();
    check(*start.Window(), "start of a search");
    start.Close();
    TfProxy proxy(&Form());
    check(proxy, "proxy");
    TfNewVersion news(&Form(), QStringLiteral("<b>14.1</b>"));
    check(news, "new version");
}

TEST_F(WindowPagesLayout, AtTheOpeningSizeEachPageShowsWhatItHoldsAndEachTabItsCaption)
{
    Resize(kOpening);
    ForEachPageOfEachMode([&](const QString& page) {
        EXPECT_EQ(zt::test::CutControls(Form()).join(u'\n').toStdString(), "") << page.toStdString();
        EXPECT_EQ(zt::test::CutTabCaptions(Form(), tabFont).join(u'\n').toStdString(), "") << page.toStdString();
    });
}

TEST_F(WindowPagesLayout, AtTheOpeningSizeTheStatusBarShowsAFilesPathAndWhyAJobLeftItWhole)
{
    Resize(kOpening);
    auto* tabs = Form().findChild<QTabWidget*>(QStringLiteral("pcMain"));
    tabs->setCurrentWidget(Form().findChild<QWidget*>(QStringLiteral("tsScanResult")));
    QCoreApplication::processEvents();
    const auto* page = dynamic_cast<const TScanPage*>(session.LastScan()->Page.get());
    ASSERT_NE(page, nullptr);
    const TStatusPanelText& panel = *page->StatusPanels[1];
    ASSERT_TRUE(panel.isVisible());
    // The mouse comes onto the file's cell from another place: a move to
    // where it already is moves nothing.
    QTest::mouseMove(grid->viewport(), QPoint(1, 1));
    QTest::mouseMove(grid->viewport(), grid->CellRect(1, 1).center());
    ASSERT_TRUE(zt::test::pumpUntil([&] { return panel.text().contains(*file->Name); }, 30000))
        << panel.text().toStdString();
    // The whole text in the lines the panel draws: the file's path and why
    // the job left it, no line wider than the panel, the lines within the
    // panel's height and the panel within the window.
    const auto place = [&] { return zt::test::PlaceIn(panel, Form()); };
    ASSERT_TRUE(zt::test::pumpUntil(
        [&] {
            return panel.height() >= panel.LinesNeeded() * panel.fontMetrics().lineSpacing() &&
                   Form().rect().contains(place());
        },
        30000))
        << panel.LinesNeeded() << " lines in " << place().x() << "," << place().y() << " " << place().width() << "x"
        << place().height();
    const QStringList lines = panel.ShownLines();
    EXPECT_GT(lines.size(), 1) << "the path is longer than the bar at this size";
    EXPECT_EQ(lines.join(QString()), panel.text());
    EXPECT_TRUE(panel.text().contains(FaultText(kFaultMasterChanged))) << panel.text().toStdString();
    for (const QString& line : lines)
        EXPECT_LE(panel.fontMetrics().horizontalAdvance(line.trimmed()), panel.contentsRect().width())
            << line.toStdString();
}

} // namespace
} // namespace endtoend
