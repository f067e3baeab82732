/*
 * Gives end-to-end tests the real main window, driven as a user drives it, and the file trees it
 * searches. MakePictureTree and MakeManyFiles write input with known duplicates. The constructor
 * builds the program's services with the session's creation hooks, and Open creates and shows the
 * window, using Choose to set the mode and the one folder searched. StartScan and ScanToTheEnd
 * press Start and let the event loop run until a tab, a message or the end comes. Open must come
 * before any other member, since they all reach the window through m_form.
 */
#include "MainWindowSession.h"

#include "engine/Scan.h"
#include "engine/ScanList.h"
#include "model/ScanGroup.h"
#include "model/ScanGroupCriteria.h"
#include "platform/Locations.h"
#include "settings/Profiles.h"
#include "settings/SettingsMainControls.h"
#include "ui/main/profiles/MainControlsSettings.h"
#include "ui/main/look/MainMediaPlayer.h"
#include "ui/main/scans/MainScanStartScans.h"
#include "ui/results/ScanGrid.h"
#include "ui/scantab/Scan2Tab.h"
#include "ui/scantab/ScanViewPage.h"
#include "ui/main/profiles/MainProfiles.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRandomGenerator>
#include <QTest>

#include <iterator>

namespace endtoend {

void MakePictureTree(const QString& root, int count, unsigned seed)
{
    // Seeded, so the same seed writes the same tree on every run.
    QRandomGenerator random(seed);
    for (const QString& folder : {QStringLiteral("/camera"), QStringLiteral("/backup")})
        ASSERT_TRUE(QDir().mkpath(root + folder));
    for (int i = 0; i < count; ++i) {
        // bounded(64) gives 0 to 63, so widths run from 96 to 159; heights run from 72 to 119 in
        // the same way.
        QImage picture(96 + int(random.bounded(64)), 72 + int(random.bounded(48)), QImage::Format_RGB32);
        picture.fill(QColor::fromRgb(random.generate()));
        QPainter painter(&picture);
        for (int shape = 0; shape < 6; ++shape) {
            painter.setBrush(QColor::fromRgb(random.generate()));
            painter.drawEllipse(int(random.bounded(picture.width())), int(random.bounded(picture.height())),
                                int(random.bounded(40)) + 8, int(random.bounded(40)) + 8);
        }
        painter.end();
        // Odd indexes save as PNG and even ones as JPEG: 0 gives picture-0.jpg and 1 gives
        // picture-1.png.
        const QString name = QStringLiteral("/picture-%1.%2").arg(i).arg(i % 2 ? QStringLiteral("png") : QStringLiteral("jpg"));
        ASSERT_TRUE(picture.save(root + QStringLiteral("/camera") + name));
        // The same image under the same name in both folders, so every picture has a twin.
        ASSERT_TRUE(picture.save(root + QStringLiteral("/backup") + name));
    }
}

void MakeManyFiles(const QString& root, int count)
{
    // Only the first 8 bytes are rewritten per file; the other 4088 stay zero in every file.
    QByteArray bytes(4096, '\0');
    for (int i = 0; i < count; ++i) {
        // A thousand files per folder: i = 1500 goes to part-1. The folder is made at each
        // multiple of 1000, before its first file.
        const QString folder = root + QStringLiteral("/part-%1").arg(i / 1000);
        if (i % 1000 == 0)
            ASSERT_TRUE(QDir().mkpath(folder));
        for (int at = 0; at < 8; ++at)
            bytes[at] = char((i / 2) >> (at * 4));
        QFile file(folder + QStringLiteral("/file-%1.bin").arg(i));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A short write fails the test rather than leaving a file whose bytes break the pairing.
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
}

// The session's hooks are set before moreSteps runs, so a test's steps can replace them.
MainWindowSession::MainWindowSession(const ProgramServicesInProcess::MoreHooks& moreSteps)
    : m_services(ProgramServicesInProcess::AnswerYesWhereOffered, [&moreSteps](TMainCreateHooks& hooks) {
        hooks.RegistryLoadStep2 = [](TfMain& form) { RegistryLoadStep2(form); };
        hooks.MediaPlayer = [](TfMain& form) { return MakeMainMediaPlayer(form); };
        if (moreSteps)
            moreSteps(hooks);
    })
{
    EXPECT_EQ(m_services.MediaLibraries(), 0);
    EXPECT_TRUE(m_services.CacheOpened());
}

MainWindowSession::~MainWindowSession()
{
    m_form.reset();
}

void MainWindowSession::Open(const QString& folder, const QSize& size, int32_t mode, const QString& profile)
{
    TMainStartOptions options;
    options.Profile = profile;
    m_form = std::make_unique<TfMain>(options);
    m_form->ApplyParamsDefaults();
    // The mode and folder are set before the window shows.
    Choose(mode, folder);
    m_form->resize(size);
    m_form->show();
    Settle();
}

void MainWindowSession::Choose(int32_t mode, const QString& folder)
{
    // As a user chooses: the mode's picture, then, for media, the caption
    // of a kind when none is ticked. Setting the mode alone would leave the
    // kinds as the last mode left them, and a search with no kind finds no
    // file to scan.
    static const char* const pictures[] = {"imModeFileX", "imModeMediaSimilairContent", "imModeMediaNotSimilairContent"};
    ASSERT_TRUE(mode >= 0 && mode < int32_t(std::size(pictures)));
    auto* picture = m_form->findChild<QWidget*>(QLatin1String(pictures[mode]));
    ASSERT_NE(picture, nullptr);
    QTest::mouseClick(picture, Qt::LeftButton);
    ASSERT_EQ(m_form->GetScanMode(), mode);
    if (mode != smIdentical) {
        const auto ticked = [this](const char* kind) {
            const auto* button = m_form->findChild<QAbstractButton*>(QLatin1String(kind));
            return button != nullptr && button->isChecked();
        };
        if (!ticked("sbImages") && !ticked("sbVideos") && !ticked("sbAudios"))
            if (auto* images = m_form->findChild<QWidget*>(QStringLiteral("lImages")))
                QTest::mouseClick(images, Qt::LeftButton);
        ASSERT_TRUE(ticked("sbImages") || ticked("sbVideos") || ticked("sbAudios"));
    }
    ASSERT_NE(m_form->Profiles().ProfileFolders, nullptr);
    // Every other folder is unticked, so only `folder` is searched.
    m_form->Profiles().ProfileFolders->UncheckAll();
    ASSERT_EQ(m_form->Profiles().ProfileFolders->CheckPaths({{folder, true}}), 1);
}

bool MainWindowSession::StartScan(bool required, const std::function<void(TScan&)>& made)
{
    // The count before the click tells a new scan from ones already open.
    const int32_t before = int32_t(List().Scans.size());
    auto* start = m_form->findChild<QAbstractButton*>(QStringLiteral("bStart"));
    if (start == nullptr || !start->isEnabled()) {
        if (required)
            ADD_FAILURE() << "Start cannot be pressed";
        return false;
    }
    // Start takes no second click within a second and a half of the last.
    if (m_lastStart.isValid() && m_lastStart.elapsed() < 1600)
        Settle(int(1600 - m_lastStart.elapsed()));
    // The click makes the scan and starts its identification; the rest of
    // its start comes through the event loop.
    QTest::mouseClick(start, Qt::LeftButton);
    m_lastStart.start();
    // `made` runs only when the click actually added a scan.
    if (made && int32_t(List().Scans.size()) > before)
        made(*List().Scans.back());
    // A tab comes once the files are identified; a search that finds
    // nothing to compare shows a message instead.
    const qsizetype messages = Shown().size();
    // The wait ends on either a message or a tab. The size check then counts a message as no tab.
    // The bound is 120 s when required, 5 s otherwise.
    const bool tab = RunUntil(
        [&] {
        return Shown().size() > messages
            || (int32_t(List().Scans.size()) > before && TabOf(*List().Scans.back()) != nullptr);
        },
        required ? 120000 : 5000) && Shown().size() == messages;
    if (!tab && required)
        ADD_FAILURE() << "no tab came: " << Shown().mid(messages).join(u'|').toStdString() << "\n"
                      << Log().text().right(6000).toStdString();
    return tab;
}

bool MainWindowSession::ScanToTheEnd()
{
    // StartScan with its default `required` has already failed the test when no tab came.
    if (!StartScan())
        return false;
    TScan* scan = LastScan();
    const bool ended = RunUntil([&] { return IsEnded(*scan); });
    if (!ended)
        ADD_FAILURE() << "the search stayed at status " << scan->ScanStatus.load();
    return ended;
}

ScanList& MainWindowSession::List() const
{
    return m_form->Scans()->List();
}

int32_t MainWindowSession::OpenTabs() const
{
    int32_t tabs = 0;
    for (const auto& scan : List().Scans)
        tabs += TabOf(*scan) != nullptr ? 1 : 0;
    return tabs;
}

TScan* MainWindowSession::LastScan() const
{
    return List().Scans.empty() ? nullptr : List().Scans.back().get();
}

TScan* MainWindowSession::ShownScan() const
{
    return List().GetActive();
}

TScanTab* MainWindowSession::TabOf(TScan& scan) const
{
    // Null when the scan has no tab, or one of another type.
    return dynamic_cast<TScanTab*>(scan.ScanTab.get());
}

TScanDrawGrid* MainWindowSession::GridOf(TScan& scan) const
{
    const auto* page = dynamic_cast<const TScanPage*>(scan.Page.get());
    return page != nullptr ? qobject_cast<TScanDrawGrid*>(page->dgScan) : nullptr;
}

bool MainWindowSession::IsEnded(TScan& scan) const
{
    const int32_t status = scan.ScanStatus;
    // An aborted search counts as ended, as a normal end does.
    return status == ssEnded || status == ssAboarted;
}

void MainWindowSession::ClickClose(TScan& scan)
{
    TScanTab* tab = TabOf(scan);
    ASSERT_NE(tab, nullptr);
    QLabel* close = tab->imClose;
    const QPoint middle = close->rect().center();
    QTest::mouseMove(close, middle);
    QTest::mousePress(close, Qt::LeftButton, Qt::NoModifier, middle);
    QTest::mouseRelease(close, Qt::LeftButton, Qt::NoModifier, middle);
}

bool MainWindowSession::WaitUntilClosed(TScan* scan, int boundMs)
{
    // Compares pointers only and never dereferences `scan`, so it may already have been destroyed.
    return RunUntil(
        [&] {
            for (const auto& open : List().Scans)
                if (open.get() == scan)
                    return false;
            return true;
        },
        boundMs);
}

bool MainWindowSession::CloseWindow()
{
    const bool closed = m_form->close();
    // Lets the events that follow a close run before the result is returned.
    Settle(100);
    return closed;
}

void MainWindowSession::TurnOverSetting()
{
    auto* box = m_form->findChild<QAbstractButton*>(QStringLiteral("cbNoSoundEffects"));
    ASSERT_NE(box, nullptr);
    box->setChecked(!box->isChecked());
    // Records the box's new state as 1 or 0. Before the first call it stays -1, so SettingWritten
    // is false.
    m_turnedOver = box->isChecked() ? 1 : 0;
}

bool MainWindowSession::SettingWritten() const
{
    const auto* threads = m_form->findChild<QComboBox*>(QStringLiteral("cbMaxThreads"));
    try {
        // Reads the settings back from storage. Any exception, such as one from settings the close
        // has not written, counts as not written.
        const TMainControlsState stored = LoadMainControls(platform::workingStorageDir(), threads ? threads->count() : 0);
        return stored.Numbers.value(QStringLiteral("cbNoSoundEffects"), -1) == m_turnedOver;
    } catch (...) {
        return false;
    }
}

} // namespace endtoend
