// The grid's desktop in the real window: what the item commands reach
// through it on real files, the scan's registry and a scripted player.

#include "decode/AVcodecTestSupport.h"
#include "engine/Scan.h"
#include "engine/Scan2ForceSimilarity.h"
#include "engine/ScanTestSupport.h"
#include "foundation/LibclassPlayer.h"
#include "model/ScanGroupItems.h"
#include "model/ScanItemPaths.h"
#include "platform/FileFacts.h"
#include "platform/FileNames.h"
#include "platform/Locations.h"
#include "settings/Lang.h"
#include "settings/LangTestSupport.h"
#include "support/ControlsAtTheirCentre.h"
#include "support/LogCapture.h"
#include "ui/results/ScanGridDesktop.h"
#include "ui/results/ScanGridFileCommands.h"
#include "ui/results/ScanGridModel.h"
#include "ui/results/ScanGridProperties.h"

#include "ScanGridScriptedSite.h"
#include "ScanGridTestSupport.h"

#include <QFile>
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Plays WAV files only, as a player without the file's codec would.
class WavOnlyPlayer : public TMediaPlayerEx {
public:
    QStringList Played;
    void Open() override
    {
        if (!FileName.endsWith(QLatin1String(".wav")) || !QFile::exists(FileName))
            throw std::runtime_error("no codec");
        m_mode = mpStopped;
    }
    void Play() override
    {
        Played << FileName;
        m_mode = mpPlaying;
    }
    void Stop() override { m_mode = mpStopped; }
    void Close() override {}
    TMPModes Mode() const override { return m_mode; }

private:
    TMPModes m_mode = mpNotReady;
};

class ScanGridDesktopTest : public scantest::ScanFixture {
protected:
    void SetUp() override
    {
        ScanFixture::SetUp();
        model = std::make_unique<TScanGridModel>(host, 2);
    }
    void TearDown() override
    {
        GridDesktopServices() = TGridDesktopServices();
        model.reset();
        groups.clear();
        owned.clear();
        ScanFixture::TearDown();
    }

    // A group of files in `folder`, shown in the grid.
    TGroupItems* AddGroup(const QString& folder, const QStringList& names)
    {
        auto group = std::make_unique<TGroupItems>(&pool, nullptr, nullptr, kGroupFound);
        for (const QString& name : names) {
            owned.push_back(Make(folder, name, 100));
            group->AddItem(owned.back().get());
        }
        groups.push_back(std::move(group));
        TGroupsUpdate batch;
        batch.Init(1);
        batch.AddNewGroup(groups.back().get());
        model->AddGroups(batch);
        return groups.back().get();
    }

    scangridtest::FakePool pool{1};
    scangridtest::FakeHost host;
    std::unique_ptr<TScanGridModel> model;
    std::vector<std::unique_ptr<TScanItem>> owned;
    std::vector<std::unique_ptr<TGroupItems>> groups;
    scangridtest::ScriptedSite site;
};

TEST_F(ScanGridDesktopTest, NeverSimilarPairsReachTheScansListAndACancelTakesOneOut)
{
    TGroupItems* group = AddGroup(QStringLiteral("/photos"), {"a.jpg", "b.jpg", "c.jpg"});
    const std::vector<TScanItem*> files = group->Items();
    {
        auto scan = MakeScan(TScanCriteria());
        TScanGridDesktop desktop(*scan, nullptr);
        TGridItemCommands commands(*model, site, desktop);
        for (TScanItem* file : files)
            model->SelectItem(file);
        EXPECT_EQ(commands.ForceAsNotSimilar(), 3);
        EXPECT_EQ(scan->ForceSimilarity->ReadValueNames().size(), 3);
    }
    // A later scan loads the pairs; cancelling one leaves the two others.
    auto scan = MakeScan(TScanCriteria());
    TScanGridDesktop desktop(*scan, nullptr);
    TGridItemCommands commands(*model, site, desktop);
    model->UnselectAll();
    model->SelectItem(files[2]);
    model->SelectItem(files[0]);
    EXPECT_TRUE(commands.CancelForceAsNotSimilar());
    const QStringList left = scan->ForceSimilarity->ReadValueNames();
    EXPECT_EQ(left.size(), 2);
    EXPECT_FALSE(left.contains(TForceSimilarity::PairKey(*files[0], *files[2])));
    EXPECT_FALSE(desktop.IsNeverSimilarPair(*files[0], *files[2]));
    EXPECT_TRUE(desktop.IsNeverSimilarPair(*files[1], *files[2]));
}

TEST_F(ScanGridDesktopTest, BlacklistAndRenamingGoToTheWindowsThatLendThem)
{
    TGroupItems* group = AddGroup(QStringLiteral("/photos"), {"a.jpg", "b.jpg"});
    TScanItem* clicked = group->Items()[1];
    auto scan = MakeScan(TScanCriteria());
    QWidget grid;
    TScanGridDesktop desktop(*scan, &grid);
    TGridItemCommands commands(*model, site, desktop);
    model->SelectItem(clicked);

    // Nothing lent: the commands do nothing.
    EXPECT_TRUE(commands.Blacklist());
    EXPECT_FALSE(commands.RenameItem(clicked));

    QStringList calls;
    TGridDesktopServices& services = GridDesktopServices();
    services.AddToBlacklist = [&](const QString& path) { calls << QStringLiteral("blacklist ") + path; };
    services.RenameItem = [&](TScan& of, TScanItem& item) {
        calls << QStringLiteral("rename ") + GetItemPathFileName(item);
        return &of == scan.get() ? 1 : 2;
    };
    services.RenameItems = [&](TScan&, const std::vector<TGroupItems*>& shown, const std::function<void()>&) {
        calls << QStringLiteral("rename %1 groups").arg(shown.size());
    };
    EXPECT_TRUE(commands.Blacklist());
    EXPECT_TRUE(commands.RenameItem(clicked));
    commands.RenameSelected();
    EXPECT_EQ(calls, QStringList({"blacklist /photos/b.jpg", "rename /photos/b.jpg", "rename 1 groups"}));
}

// The batch rename is handed the shown groups, and the run it starts
// unmarks the failed files of the whole grid, hidden groups included; files
// gone by a command stay gone.
TEST_F(ScanGridDesktopTest, ABatchRenameRunClearsTheFailureMarksOfEveryGroup)
{
    TGroupItems* shown = AddGroup(QStringLiteral("/photos"), {"a.jpg", "b.jpg", "c.jpg"});
    TGroupItems* hidden = AddGroup(QStringLiteral("/other"), {"d.jpg", "e.jpg"});
    model->SelectItem(hidden->Items()[0]);
    ASSERT_TRUE(model->HideGroupsWithSelection());
    ASSERT_EQ(model->Groups(), std::vector<TGroupItems*>{shown});
    struct Mark {
        TScanItem* item;
        uint8_t before;
        uint8_t after;
    };
    const Mark marks[] = {
        {shown->Items()[1], 1, kItemInPlace},
        {hidden->Items()[1], 1, kItemInPlace},
        {shown->Items()[2], kItemDeleted, kItemDeleted},
    };
    for (const Mark& mark : marks) {
        mark.item->GroupState->State = mark.before;
        mark.item->GroupState->ErrorCode = 5;
    }
    auto scan = MakeScan(TScanCriteria());
    QWidget grid;
    TScanGridDesktop desktop(*scan, &grid);
    TGridItemCommands commands(*model, site, desktop);
    size_t handed = 0;
    GridDesktopServices().RenameItems = [&](TScan&, const std::vector<TGroupItems*>& groups,
                                            const std::function<void()>& clearFailedMarks) {
        handed = groups.size();
        clearFailedMarks();
    };
    commands.RenameSelected();
    EXPECT_EQ(handed, 1u);
    for (const Mark& mark : marks) {
        SCOPED_TRACE(GetItemPathFileName(*mark.item).toStdString());
        EXPECT_EQ(mark.item->GroupState->State, mark.after);
        EXPECT_EQ(mark.item->GroupState->ErrorCode, mark.after == kItemInPlace ? 0 : 5);
    }
}

TEST_F(ScanGridDesktopTest, ThePlayerDecodesToTheCacheOnceAndASecondPressStops)
{
    const avcodectest::ScopedFfmpeg ffmpeg;
    ASSERT_TRUE(ffmpeg.Loaded());
    QTemporaryDir folder;
    const QString song = folder.filePath(QStringLiteral("tone.flac"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("ffmpeg"),
                                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                                 QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                 QStringLiteral("sine=f=440:d=1"), QStringLiteral("-ar"), QStringLiteral("22050"),
                                 song}),
              0);
    TGroupItems* group = AddGroup(folder.path(), {"tone.flac", "tone.flac"});
    TScanItem* item = group->Items()[1];
    WavOnlyPlayer player;
    gMediaPlayer = &player;
    auto scan = MakeScan(TScanCriteria());
    TScanGridDesktop desktop(*scan, nullptr);
    TGridItemCommands commands(*model, site, desktop);

    commands.InternalPlayer(item);
    const QString wav = platform::workingCacheDir(QStringLiteral("Player")) + u'/' + GetKeyText(*item) +
                        QStringLiteral(".wav");
    ASSERT_EQ(player.Played, QStringList{wav});
    QFile decoded(wav);
    ASSERT_TRUE(decoded.open(QIODevice::ReadOnly));
    const QByteArray header = decoded.read(44);
    EXPECT_TRUE(header.startsWith("RIFF"));
    // One second of the tone at its own rate, whatever the sample form.
    EXPECT_GT(decoded.size(), 22050);
    EXPECT_TRUE(desktop.IsPlaying(GetKeyText(*item)));

    commands.InternalPlayer(item);
    EXPECT_FALSE(desktop.IsPlaying(GetKeyText(*item)));
    // The next press plays the cached file: a new decoding would have
    // replaced it by another.
    platform::FileFacts before;
    ASSERT_EQ(platform::readFileFacts(wav, before), 0u);
    commands.InternalPlayer(item);
    EXPECT_EQ(player.Played, QStringList({wav, wav}));
    platform::FileFacts after;
    ASSERT_EQ(platform::readFileFacts(wav, after), 0u);
    EXPECT_EQ(after.inode, before.inode);
    gMediaPlayer = nullptr;
}

TEST_F(ScanGridDesktopTest, PropertiesShowWhatTheFileSystemKnows)
{
    // The labels are the program's own English texts, as the start-up
    // sets them up when no language file is there.
    QTemporaryDir langFolder;
    auto lang = std::make_shared<TLang>(langFolder.path(), QStringLiteral("<Zentrovo>"));
    ASSERT_TRUE(lang->SetSource(3));
    SetLang(lang);
    QTemporaryDir folder;
    const QString name = platform::nameFromBytes(QByteArray("caf\xe9.txt"));
    const QString file = folder.filePath(name);
    const int fd = ::open(platform::nameToBytes(file).constData(), O_CREAT | O_WRONLY | O_EXCL, 0640);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, QByteArray(2048, 'x').constData(), 2048), 2048);
    ::close(fd);
    ASSERT_EQ(::chmod(platform::nameToBytes(file).constData(), 0640), 0);
    const QString link = folder.filePath(QStringLiteral("link"));
    ASSERT_EQ(::symlink(platform::nameToBytes(file).constData(), platform::nameToBytes(link).constData()), 0);

    auto valueOf = [](const std::vector<std::pair<QString, QString>>& lines, const char* label) {
        for (const auto& [key, value] : lines)
            if (key == QLatin1String(label))
                return value;
        return QStringLiteral("<none>");
    };
    const auto lines = FilePropertyLines(file);
    EXPECT_EQ(valueOf(lines, "Name"), platform::displayName(name));
    EXPECT_EQ(valueOf(lines, "Folder"), platform::displayName(folder.path()));
    EXPECT_TRUE(valueOf(lines, "Size").contains(QLocale().toString(2048) + QStringLiteral(" bytes")));
    EXPECT_EQ(valueOf(lines, "Permissions"), QStringLiteral("rw-r----- (0640)"));
    EXPECT_TRUE(valueOf(lines, "Type").contains(QStringLiteral("text/plain")));
    EXPECT_FALSE(valueOf(lines, "Owner").isEmpty());
    EXPECT_EQ(valueOf(FilePropertyLines(link), "Link target"), platform::displayName(file));
    // A file that is gone keeps its name and folder, nothing more.
    EXPECT_EQ(FilePropertyLines(folder.filePath(QStringLiteral("gone"))).size(), 2u);

    TfItemProperties dialog(file, nullptr);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(zt::test::CoveredControls(dialog).join(u'\n').toStdString(), "");
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Permissions:")));
    EXPECT_TRUE(texts.contains(QStringLiteral("rw-r----- (0640)")));

    // In another language the labels are its words; one it lacks reads as
    // its number, logged, never English.
    langtest::Entries french = langtest::languageEntries("Français", "12");
    french.emplace(62100, "%0% - Propriétés");
    french.emplace(62109, "Droits");
    french.emplace(62111, "%0% octets");
    langtest::writeLanguage(langFolder.path() + QStringLiteral("/LangFRx32.lng"), french);
    lang = std::make_shared<TLang>(langFolder.path(), QStringLiteral("<Zentrovo>"));
    ASSERT_GE(lang->LoadDllByName(QStringLiteral("LangFRx32.lng")), 0);
    ASSERT_TRUE(lang->SetSource(2));
    SetLang(lang);
    zt::test::LogCapture log;
    const auto frenchLines = FilePropertyLines(file);
    EXPECT_EQ(valueOf(frenchLines, "Droits"), QStringLiteral("rw-r----- (0640)"));
    EXPECT_TRUE(valueOf(frenchLines, "Text 62105").endsWith(QStringLiteral(" octets)")));
    EXPECT_EQ(valueOf(frenchLines, "Text 62101"), platform::displayName(name));
    EXPECT_EQ(valueOf(frenchLines, "Permissions"), QStringLiteral("<none>"));
    EXPECT_EQ(log.count(QStringLiteral("Message text 62101 is missing.")), 1);
    TfItemProperties frenchDialog(file, nullptr);
    EXPECT_EQ(frenchDialog.windowTitle(), platform::displayName(name) + QStringLiteral(" - Propriétés"));
    SetLang(nullptr);
}

} // namespace
