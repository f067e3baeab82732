// One file reached through several paths (symbolic links beside it, in other
// folders, crossing between copies, chained, pointing outside the scan; a file
// bind mount): a whole identical-files scan groups the file once, by the path
// that is not a link, whatever the thread count and the order of the checked
// folders, and finds what jdupes finds once links are set aside.

#include "ScanTestSupport.h"
#include "engine/PrepareGroupPool.h"
#include "engine/PrepareGroupPoolTestSupport.h"
#include "engine/ScanEnd.h"
#include "engine/ScanEngineDoubles.h"
#include "engine/ScanFileXTestSupport.h"
#include "model/ScanGroupItems.h"
#include "model/ScanGroupItemsList.h"
#include "model/ScanItem.h"
#include "model/ScanItemPaths.h"
#include "platform/FileNames.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <tuple>

#include <sys/mount.h>
#include <unistd.h>

using namespace scantest;
using enginedoubles::EngineMakers;
using enginedoubles::NullDisplay;
using scanfilextest::DiskTree;
using scanfilextest::RandomBytes;
using scanfilextest::ReadCounter;

using MainWindow = enginedoubles::ScanningMainWindow;

namespace {

// A group as its paths below the tree, sorted and joined by blanks; the
// groups sorted.
using GroupTexts = QStringList;

GroupTexts Sorted(GroupTexts groups)
{
    groups.sort();
    return groups;
}

// Worker threads, and the checked folders in reverse order.
using Variant = std::tuple<int32_t, bool>;

class ScanSameFileTest : public ScanFixture, public testing::WithParamInterface<Variant> {
protected:
    void SetUp() override
    {
        ScanFixture::SetUp();
        gScanItemServices.store(nullptr);
        cache = std::make_unique<scanitemtest::OpenCache>();
        ASSERT_TRUE(cache->Opened());
        tree = std::make_unique<DiskTree>(home.path() + QStringLiteral("/tree"));
        disks.Add(0, tree->Root(), 8);
        services.MainWindow = &main;
        services.Makers = &engineMakers;
        list = std::make_unique<ScanList>(nullptr, nullptr, services);
        main.List = list.get();
    }

    void TearDown() override
    {
        list.reset();
        cache.reset();
        for (const QString& mount : mounts)
            ::umount2(platform::nameToBytes(mount).constData(), MNT_DETACH);
        ScanFixture::TearDown();
    }

    // A relative link, as packages make them.
    void RelativeLink(const QString& text, const QString& relative)
    {
        ASSERT_EQ(::symlink(platform::nameToBytes(text).constData(),
                            platform::nameToBytes(tree->Path(relative)).constData()),
                  0);
    }
    void Link(const QString& target, const QString& relative) { tree->SymLink(target, relative); }

    // Shows `source` a second time at `relative` (a file bind mount); false
    // where the tests may not mount.
    bool BindFile(const QString& source, const QString& relative)
    {
        tree->Write(relative, QByteArray());
        const QString target = tree->Path(relative);
        if (::mount(platform::nameToBytes(tree->Path(source)).constData(), platform::nameToBytes(target).constData(),
                    nullptr, MS_BIND, nullptr) != 0)
            return false;
        mounts.append(target);
        aliases.insert(relative);
        return true;
    }

    // Every pattern, each with its own content; returns the groups the scan
    // must find.
    GroupTexts MakePatterns()
    {
        const auto content = [](int i) { return RandomBytes(5000 + i, quint32(i)); };
        // A link beside its target, and a copy in another folder.
        tree->Write(QStringLiteral("A/syntax/clang-format-14.py"), content(1));
        RelativeLink(QStringLiteral("clang-format-14.py"), QStringLiteral("A/syntax/clang-format.py"));
        tree->Write(QStringLiteral("B/vim/clang-format.py"), content(1));
        // A link in another folder to a file with three more copies.
        tree->Write(QStringLiteral("A/doc/perl/changelog.gz"), content(2));
        Link(QStringLiteral("A/doc/perl/changelog.gz"), QStringLiteral("B/doc/perl/Changes.gz"));
        tree->Write(QStringLiteral("A/doc/p1/changelog.gz"), content(2));
        tree->Write(QStringLiteral("B/doc/p2/changelog.gz"), content(2));
        tree->Write(QStringLiteral("B/doc/p3/Changes.gz"), content(2));
        // Two copies, each with a link to the other one beside it.
        tree->Write(QStringLiteral("A/cross/a.bin"), content(3));
        tree->Write(QStringLiteral("B/cross/b.bin"), content(3));
        Link(QStringLiteral("B/cross/b.bin"), QStringLiteral("A/cross/to-b"));
        Link(QStringLiteral("A/cross/a.bin"), QStringLiteral("B/cross/to-a"));
        // A chain of links (each a link to a link) and a copy.
        tree->Write(QStringLiteral("A/chain/f.dat"), content(4));
        RelativeLink(QStringLiteral("f.dat"), QStringLiteral("A/chain/l1"));
        Link(QStringLiteral("A/chain/l1"), QStringLiteral("B/chain/l2"));
        Link(QStringLiteral("B/chain/l2"), QStringLiteral("A/chain/l3"));
        tree->Write(QStringLiteral("B/chain/copy.dat"), content(4));
        // Links to files outside the scan: the least link stands for its
        // target; links to one file alone are no group.
        tree->Write(QStringLiteral("outside/o.dat"), content(5));
        Link(QStringLiteral("outside/o.dat"), QStringLiteral("B/out/o-link2"));
        Link(QStringLiteral("outside/o.dat"), QStringLiteral("A/out/o-link"));
        tree->Write(QStringLiteral("B/out/copy.dat"), content(5));
        outsideLinks = {QStringLiteral("A/out/o-link"), QStringLiteral("B/out/o-link2")};
        tree->Write(QStringLiteral("outside/p.dat"), content(6));
        Link(QStringLiteral("outside/p.dat"), QStringLiteral("A/out/p1"));
        Link(QStringLiteral("outside/p.dat"), QStringLiteral("B/out/p2"));
        // A dangling link.
        Link(QStringLiteral("outside/none"), QStringLiteral("A/dangling"));
        // Hard links stay grouped; a link to one of them does not join.
        tree->Write(QStringLiteral("A/hard/h.bin"), content(7));
        tree->HardLink(QStringLiteral("A/hard/h.bin"), QStringLiteral("B/hard/h.bin"));
        RelativeLink(QStringLiteral("h.bin"), QStringLiteral("A/hard/lh"));
        // Empty files and a link to one.
        tree->Write(QStringLiteral("A/empty/e0"), QByteArray());
        RelativeLink(QStringLiteral("e0"), QStringLiteral("A/empty/le"));
        tree->Write(QStringLiteral("B/empty/e1"), QByteArray());

        GroupTexts expected{
            "A/syntax/clang-format-14.py B/vim/clang-format.py",
            "A/doc/p1/changelog.gz A/doc/perl/changelog.gz B/doc/p2/changelog.gz B/doc/p3/Changes.gz",
            "A/cross/a.bin B/cross/b.bin",
            "A/chain/f.dat B/chain/copy.dat",
            "A/out/o-link B/out/copy.dat",
            "A/hard/h.bin B/hard/h.bin",
            "A/empty/e0 B/empty/e1",
        };
        // One file shown twice by a bind mount in the other checked folder.
        tree->Write(QStringLiteral("A/bind/src.bin"), content(8));
        tree->Write(QStringLiteral("A/bind/copy.bin"), content(8));
        if (BindFile(QStringLiteral("A/bind/src.bin"), QStringLiteral("B/bind/mnt.bin")))
            expected << "A/bind/copy.bin A/bind/src.bin";
        else
            std::fprintf(stderr, "no bind mount here: that pattern is left out\n");
        return Sorted(expected);
    }

    QStringList Roots() const
    {
        QStringList roots{tree->Path(QStringLiteral("A")), tree->Path(QStringLiteral("B"))};
        if (std::get<1>(GetParam()))
            std::reverse(roots.begin(), roots.end());
        return roots;
    }

    TScan* ScanTree()
    {
        main.Outcome = -1;
        main.Ends = 0;
        TScanCriteria criteria;
        criteria.Mode = smIdentical;
        criteria.CritAllFilesCRC = true;
        criteria.Update();
        ScanParams params;
        params.SearchId = 7;
        params.NumMaxThread = std::get<0>(GetParam());
        params.ScanHiddenFiles = true;
        params.ScanHiddenFolders = true;
        TPrepareGroupPoolSources sources;
        for (const QString& root : Roots())
            sources.CheckedPaths.push_back(SetPathToScan(root, true));
        auto* window = new TfPrepareGroopPool(*list, main, std::make_unique<NullDisplay>(), false, criteria, params,
                                              std::move(sources));
        TScan* scan = window->Scan();
        window->StartDevicePathsThreads();
        EXPECT_TRUE(DeliverUntil([this] { return main.Outcome >= 0; }));
        EXPECT_EQ(main.Outcome, kPrepareFinished);
        BuildPage(*scan);
        scan->Start(false);
        EXPECT_TRUE(DeliverUntil([&] { return main.Ends == 1 && scan->IsEnded(false); }));
        return scan;
    }

    static std::vector<const TGroupItems*> FoundGroups(const TScan& scan)
    {
        std::vector<const TGroupItems*> found;
        const TGroup_GroupItems& groups = *scan.Pools[skFiles]->Groups;
        for (int32_t i = 0; i < groups.Count(); ++i)
            if (groups.At(i)->GroupType == kGroupFound && groups.At(i)->Items().size() >= 2)
                found.push_back(groups.At(i));
        return found;
    }

    GroupTexts GroupsOf(const TScan& scan) const
    {
        GroupTexts texts;
        for (const TGroupItems* group : FoundGroups(scan))
            texts << scanfilextest::GroupPathsText(*group, *tree);
        return Sorted(texts);
    }

    // jdupes' groups of the checked folders, in the scan's order, links set
    // aside (jdupes never follows them), hard links and empty files grouped.
    GroupTexts JdupesGroups() const
    {
        QProcess jdupes;
        QStringList arguments{QStringLiteral("-r"), QStringLiteral("-H"), QStringLiteral("-z"), QStringLiteral("-q")};
        arguments << Roots();
        jdupes.start(QStringLiteral("jdupes"), arguments);
        EXPECT_TRUE(jdupes.waitForFinished(60000));
        GroupTexts groups;
        QStringList group;
        const auto close = [&] {
            // A bind mount shows jdupes one file twice; the scan keeps one path.
            for (const QString& alias : aliases)
                group.removeAll(alias);
            if (group.size() >= 2) {
                group.sort();
                groups << group.join(u' ');
            }
            group.clear();
        };
        for (const QByteArray& line : jdupes.readAllStandardOutput().split('\n')) {
            if (line.isEmpty())
                close();
            else
                group << tree->Relative(platform::nameFromBytes(line));
        }
        close();
        return Sorted(groups);
    }

    // The scan's groups as jdupes sees them: a link to a file outside the
    // checked folders stands for that file here, and jdupes knows no links.
    GroupTexts WithoutOutsideLinks(const GroupTexts& groups) const
    {
        GroupTexts kept;
        for (const QString& text : groups) {
            QStringList paths = text.split(u' ');
            for (const QString& link : outsideLinks)
                paths.removeAll(link);
            if (paths.size() >= 2)
                kept << paths.join(u' ');
        }
        return Sorted(kept);
    }

    // No path of a grouped file in another group, no group holding two
    // paths of one file unless they are names of a hard-linked file, and no
    // link whose target was scanned in any group.
    void ExpectEachFileOnce(const TScan& scan) const
    {
        std::map<std::pair<uint64_t, uint64_t>, const TGroupItems*> groupOf;
        for (const TGroupItems* group : FoundGroups(scan)) {
            std::set<std::pair<uint64_t, uint64_t>> inGroup;
            for (const TScanItem* item : group->Items()) {
                const QString path = tree->Relative(GetItemPathFileName(*item));
                const std::pair<uint64_t, uint64_t> file{item->Identity().Device, item->Identity().Inode};
                EXPECT_TRUE(item->Link() == nullptr || outsideLinks.contains(path)) << path.toStdString();
                const auto [at, added] = groupOf.emplace(file, group);
                EXPECT_EQ(at->second, group) << path.toStdString() << " is in two groups";
                const bool hardLink = item->Link() == nullptr && item->Identity().IsHardLink();
                EXPECT_TRUE(inGroup.insert(file).second || hardLink) << path.toStdString() << " twice in a group";
            }
        }
    }

    std::unique_ptr<scanitemtest::OpenCache> cache;
    std::unique_ptr<DiskTree> tree;
    scangrouptest::ScopedDiskList disks;
    EngineMakers engineMakers;
    MainWindow main;
    std::unique_ptr<ScanList> list;
    std::set<QString> aliases;
    QStringList outsideLinks;
    QStringList mounts;
};

TEST_P(ScanSameFileTest, EveryFileOnceByItsOwnPathAsJdupesFindsThem)
{
    const GroupTexts expected = MakePatterns();
    TScan* scan = ScanTree();
    ASSERT_NE(scan, nullptr);
    const GroupTexts found = GroupsOf(*scan);
    EXPECT_EQ(found, expected);
    ExpectEachFileOnce(*scan);
    // The names of the hard-linked file know what they are.
    for (const TGroupItems* group : FoundGroups(*scan))
        for (const TScanItem* item : group->Items())
            EXPECT_EQ(item->Identity().IsHardLink(), *item->Name == QStringLiteral("h.bin"));

    if (QStandardPaths::findExecutable(QStringLiteral("jdupes")).isEmpty())
        GTEST_SKIP() << "jdupes is missing (scripts/install-deps.sh)";
    EXPECT_EQ(WithoutOutsideLinks(found), JdupesGroups());
}

// The links set aside are never read: a second scan finds everything in the
// cache.
TEST_P(ScanSameFileTest, ASecondScanReadsNoContent)
{
    const GroupTexts expected = MakePatterns();
    ASSERT_NE(ScanTree(), nullptr);
    ReadCounter read;
    TScan* again = ScanTree();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(read.Bytes(), 0u);
    EXPECT_EQ(GroupsOf(*again), expected);
}

INSTANTIATE_TEST_SUITE_P(ThreadsAndOrder, ScanSameFileTest,
                         testing::Combine(testing::Values(1, 8), testing::Bool()),
                         [](const testing::TestParamInfo<Variant>& info) {
                             return "Threads" + std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) ? "Reversed" : "InOrder");
                         });

} // namespace
