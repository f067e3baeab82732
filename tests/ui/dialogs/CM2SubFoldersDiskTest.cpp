// From the dialog's names to the disk: a scan of a real tree, the lines the
// dialog gives back, and the grid's copy job placing the selected files.

#include "CM2SubFoldersTestSupport.h"

#include "model/ScanItemPaths.h"
#include "platform/FileFacts.h"
#include "platform/FileNames.h"
#include "settings/Settings.h"
#include "support/FileTree.h"
#include "ui/dialogs/CM2SubFolders.h"
#include "ui/dialogs/LocateItem.h"
#include "ui/results/ScanGridItemCommands.h"
#include "ui/results/ScanGridScriptedSite.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

namespace {

using namespace zt::test;

// Every entry below `folder` by its bytes, relative to it, with a digest of
// each file's bytes ("" for a folder).
void walk(const QByteArray& folder, const QByteArray& below, std::map<QByteArray, QByteArray>& entries)
{
    // The walk is depth-first. A folder that cannot be opened adds nothing. The map orders entries
    // by their byte names, so two walks compare equal whatever order readdir gives.
    DIR* dir = opendir(folder.constData());
    if (dir == nullptr)
        return;
    while (const dirent* entry = readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray path = folder + '/' + name;
        const QByteArray relative = below.isEmpty() ? name : below + '/' + name;
        // A folder maps to an empty digest and is then walked itself.
        if (entry->d_type == DT_DIR) {
            entries[relative] = QByteArray();
            walk(path, relative, entries);
            continue;
        }
        QByteArray data;
        const int fd = ::open(path.constData(), O_RDONLY);
        char buffer[4096];
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            data.append(buffer, n);
        if (fd >= 0)
            ::close(fd);
        // A file maps to the hex SHA-256 of the bytes read from it.
        entries[relative] = QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
    }
    closedir(dir);
}

std::map<QByteArray, QByteArray> tree(const QString& folder)
{
    std::map<QByteArray, QByteArray> entries;
    // The walk starts from the folder's byte name, so names that are not UTF-8 come back exactly
    // as stored.
    walk(platform::nameToBytes(folder), QByteArray(), entries);
    return entries;
}

// Finds nothing to play or open; the grid's search is all it is asked for.
class QuietDesktop : public TGridDesktop {
public:
    bool OpenFile(const QString&, bool) override { return false; }
    bool ShowInFileManager(const QString&) override { return false; }
    bool ShowProperties(const QString&) override { return false; }
    void SetClipboardText(const QString&) override {}
    void AddToBlacklist(const QString&) override {}
    QString AddNeverSimilarPairs(const std::vector<const TScanItem*>&, const std::vector<const TScanItem*>&) override
    {
        return QString();
    }
    void RefreshCounters() override {}
    bool IsPlaying(const QString&) const override { return false; }
    void StopPlayer() override {}
    bool Play(const QString&, const QString&) override { return false; }
    bool DecodeToWav(TScanItem&, const QString&) override { return false; }
    QString PlayerCacheFolder() const override { return QString(); }
    bool FileExists(const QString&) const override { return false; }
};

class CM2SubFoldersDiskTest : public subfolderstest::SubFoldersFixture {
protected:
    void SetUp() override
    {
        SubFoldersFixture::SetUp();
        // Scanned files go under scan and copies under dest, both inside one temporary root. The
        // first test checks that the root holds nothing else.
        source = root.path() + QStringLiteral("/scan");
        destination = root.path() + QStringLiteral("/dest");
        makeFolder(source);
        makeFolder(destination);
        Settings.SubFolderPrefix.set(QString());
        Settings.SubFolderDelimiter.set(QStringLiteral("{}"));
        Settings.LastDestPath.set(destination);
    }
    void TearDown() override
    {
        // Names that are not UTF-8 are beyond QDir's reach.
        std::filesystem::remove_all(platform::nameToBytes(root.path()).toStdString());
        SetCM2SubFoldersExecHook({});
        SetLocateItemExecHook({});
        SubFoldersFixture::TearDown();
    }

    // A file of the scanned tree, named by its bytes, as the scan saw it.
    TScanItem* Scanned(const QByteArray& name, const QByteArray& data)
    {
        // The file is created through its raw byte name, so a non-UTF-8 name reaches the disk
        // unchanged. The item then takes the file's actual last-write time.
        const QByteArray path = platform::nameToBytes(source) + '/' + name;
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, data.constData(), size_t(data.size())), data.size());
        ::close(fd);
        items.push_back(Make(source, platform::nameFromBytes(name), uint64_t(data.size())));
        platform::FileFacts facts;
        EXPECT_EQ(platform::readFileFacts(platform::nameFromBytes(path), facts), 0u);
        items.back()->LastWrite = facts.lastWriteTime;
        return items.back().get();
    }

    TGroupItems* GroupOf(std::initializer_list<TScanItem*> files)
    {
        // Each group is an exact-match group holding the given files. The fixture keeps the group
        // alive for the rest of the test.
        auto group = std::make_unique<TGroupItems>(&exact, nullptr, nullptr, kGroupFound);
        for (TScanItem* file : files)
            group->AddItem(file);
        groups.push_back(std::move(group));
        return groups.back().get();
    }

    // The dialog, scripted: the group's number, then the file name, nested.
    QStringList Distribute(QString& folder)
    {
        // With the file-name criterion offered, box 1 is the file name. Checked alongside Group Id
        // in nested mode, it yields lines of the form group/name.
        SetCM2SubFoldersExecHook([](TfCM2SubFolders& dialog) {
            dialog.show();
            QApplication::processEvents();
            dialog.Criteria()[1]->setChecked(true);
            dialog.rbNSubFoldersMode->click();
            dialog.bOk->click();
            return dialog.result();
        });
        TDistributionRequest request;
        request.Criteria = &criteria;
        request.Groups = model->Groups();
        QStringList lines;
        EXPECT_TRUE(DistributeWithDialog(request, lines, folder));
        return lines;
    }

    QTemporaryDir root;
    QString source;
    QString destination;
    TScanCriteria criteria;
    scangridtest::ScriptedSite site;
};

TEST_F(CM2SubFoldersDiskTest, TheCopyPlacesEverySelectedFileUnderItsGroupsFolder)
{
    criteria.CritFileName = 0;
    // The name holds the byte E9 on its own, which is not valid UTF-8.
    const QByteArray odd = QByteArray("caf\xE9", 4);
    TScanItem* a1 = Scanned("photo.jpg", "first group");
    TScanItem* a2 = Scanned("photo copy.jpg", "first group");
    TScanItem* b1 = Scanned(odd + ".png", "second");
    TScanItem* b2 = Scanned(odd + " 2.png", "second");
    TScanItem* c1 = Scanned("R&D \"x\" a|b.txt", "third");
    TScanItem* c2 = Scanned("R&D copy.txt", "third");
    Add({GroupOf({a1, a2}), GroupOf({b1, b2}), GroupOf({c1, c2})}, 0);
    // b1 and c1 stay unselected, so only b2 and c2 are copied from those groups, while both files
    // of the first group are copied.
    for (TScanItem* file : {a1, a2, b2, c2})
        model->SelectItem(file);
    const auto before = tree(source);

    QString folder;
    const QStringList lines = Distribute(folder);
    EXPECT_EQ(folder, destination);
    // There is one line per group: its number, then the name of the group's first file without its
    // extension, even when that file is unselected. The odd bytes come back through nameFromBytes,
    // and the quotes and bar of the third name are kept as they are.
    ASSERT_EQ(lines, QStringList({QStringLiteral("000001/photo"), QStringLiteral("000002/") + platform::nameFromBytes(odd),
                                  QStringLiteral("000003/R&D \"x\" a|b")}));
    TGridFileCommands commands(*model, site);
    ASSERT_TRUE(commands.CopySelectedItems(folder, true, lines));

    const QByteArray first = QCryptographicHash::hash("first group", QCryptographicHash::Sha256).toHex();
    const QByteArray second = QCryptographicHash::hash("second", QCryptographicHash::Sha256).toHex();
    const QByteArray third = QCryptographicHash::hash("third", QCryptographicHash::Sha256).toHex();
    const std::map<QByteArray, QByteArray> placed = {
        {"000001", ""},
        {"000001/photo", ""},
        {"000001/photo/photo.jpg", first},
        {"000001/photo/photo copy.jpg", first},
        {"000002", ""},
        {"000002/" + odd, ""},
        {"000002/" + odd + "/" + odd + " 2.png", second},
        {"000003", ""},
        {"000003/R&D \"x\" a|b", ""},
        {"000003/R&D \"x\" a|b/R&D copy.txt", third},
    };
    // Each copied file keeps its own name under its group's folders, and the digests show the
    // bytes arrived whole.
    EXPECT_EQ(tree(destination), placed);
    // Nothing written anywhere else.
    EXPECT_EQ(tree(source), before);
    // Only scan and dest exist at the top of the root.
    std::set<QByteArray> top;
    for (const auto& [name, digest] : tree(root.path()))
        top.insert(name.split('/').front());
    EXPECT_EQ(top, std::set<QByteArray>({"scan", "dest"}));

    // A second distribution keeps every first copy and adds numbered ones.
    ASSERT_TRUE(commands.CopySelectedItems(folder, true, Distribute(folder)));
    const auto twice = tree(destination);
    for (const auto& [name, digest] : placed)
        EXPECT_EQ(twice.at(name), digest) << name.toStdString();
    // Each clashing copy gets " (2)" before its extension.
    EXPECT_EQ(twice.at("000001/photo/photo (2).jpg"), first);
    EXPECT_EQ(twice.at("000001/photo/photo copy (2).jpg"), first);
    EXPECT_EQ(twice.at("000002/" + odd + "/" + odd + " 2 (2).png"), second);
    EXPECT_EQ(twice.at("000003/R&D \"x\" a|b/R&D copy (2).txt"), third);
    // Exactly four new entries appear, one per copied file, and no new folders.
    EXPECT_EQ(twice.size(), placed.size() + 4);
}

TEST_F(CM2SubFoldersDiskTest, TheGridFindsAFileWhosePathIsNotUtf8)
{
    // The two names differ only in how the same letter is encoded: the lone byte E9 versus the
    // pair C3 A9. The grid must find the first file, not the second.
    TScanItem* odd = Scanned(QByteArray("caf\xE9.png", 8), "x");
    TScanItem* other = Scanned(QByteArray("caf\xC3\xA9.png", 9), "x");
    Add({GroupOf({other, odd})}, 0);
    // The locate dialog is scripted to press Search and return its result.
    SetLocateItemExecHook([](TfLocateItem& dialog) {
        dialog.bSearch->click();
        return dialog.result();
    });
    // The path given to the dialog must come back unchanged, and the grid must resolve it to the
    // item named by the lone E9 byte.
    QString path = GetItemPathFileName(*odd);
    ASSERT_TRUE(AskLocateWithDialog(nullptr, path));
    EXPECT_EQ(path, GetItemPathFileName(*odd));
    QuietDesktop desktop;
    TGridItemCommands commands(*model, site, desktop);
    EXPECT_EQ(commands.LocateItem(path), odd);
}

} // namespace
