#include "foundation/Stringsbank.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(Stringsbank, EqualTextsShareOneCellAndCaseMatters)
{
    TStringsBank bank(true);
    const QString folder = QStringLiteral("/home/ana/Photos");
    const QString* first = bank.GetShared(folder);
    const QString* again = bank.GetShared(QString(folder.constData(), folder.size()));
    EXPECT_EQ(first, again);
    EXPECT_EQ(*first, folder);
    EXPECT_NE(first->constData(), folder.constData()) << "the pool keeps a buffer of its own";

    EXPECT_NE(bank.GetShared(QStringLiteral("/A")), bank.GetShared(QStringLiteral("/a")));
    const QString* empty = bank.GetShared(QString());
    EXPECT_EQ(empty, bank.GetShared(QStringLiteral("")));
    EXPECT_TRUE(empty->isEmpty());
    EXPECT_EQ(bank.Count(), 4);
}

TEST(Stringsbank, EmptiedOnlyWhenTheLastOpenScanCloses)
{
    TStringsBank bank(true);
    bank.ScanOpened();
    bank.ScanOpened();
    const QString* kept = bank.GetShared(QStringLiteral("IMG_0001.JPG"));

    EXPECT_FALSE(bank.Clear()) << "items of open scans still point into the pool";
    EXPECT_FALSE(bank.ScanClosed());
    EXPECT_EQ(bank.Count(), 1);
    EXPECT_EQ(bank.GetShared(QStringLiteral("IMG_0001.JPG")), kept) << "an ended but open scan keeps its texts";

    EXPECT_TRUE(bank.ScanClosed());
    EXPECT_EQ(bank.OpenScans(), 0);
    EXPECT_EQ(bank.Count(), 0);
    EXPECT_FALSE(bank.ScanClosed()) << "an unbalanced close is refused";
    EXPECT_EQ(bank.OpenScans(), 0);

    const QString* fresh = bank.GetShared(QStringLiteral("IMG_0001.JPG"));
    EXPECT_EQ(*fresh, QStringLiteral("IMG_0001.JPG"));
    EXPECT_EQ(bank.Count(), 1);
    EXPECT_TRUE(bank.Clear());
    EXPECT_EQ(bank.Count(), 0);
}

// A million paths in 20,000 folders, as identification threads meet them.
// All threads walk the same paths at the same time, so they race to insert
// each new folder; every one of them must end up with the same cell for each
// distinct text.
TEST(Stringsbank, EightThreadsGetOneCellPerDistinctText)
{
    constexpr int kFolders = 20000;
    constexpr int kFilesPerFolder = 50;
    constexpr int kNames = 9973; // camera names recur across folders
    constexpr int kThreads = 8;
    constexpr int kPaths = kFolders * kFilesPerFolder;

    std::vector<QString> folders, names;
    for (int f = 0; f < kFolders; ++f)
        folders.push_back(QStringLiteral("/home/ana/Photos/%1/Album %2").arg(2000 + f % 25).arg(f));
    for (int n = 0; n < kNames; ++n)
        names.push_back(QStringLiteral("IMG_%1.JPG").arg(n, 4, 10, QLatin1Char('0')));

    TStringsBank bank(true);
    std::vector<std::vector<const QString*>> seenFolders(kThreads, std::vector<const QString*>(kFolders));
    std::vector<std::vector<const QString*>> seenNames(kThreads, std::vector<const QString*>(kNames));
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int path = 0; path < kPaths; ++path) {
                const int f = path / kFilesPerFolder;
                const int n = path % kNames;
                const QString* folder = bank.GetShared(folders[size_t(f)]);
                const QString* name = bank.GetShared(names[size_t(n)]);
                for (auto [seen, cell] : {std::pair{&seenFolders[size_t(t)][size_t(f)], folder},
                                          std::pair{&seenNames[size_t(t)][size_t(n)], name}}) {
                    if (*seen && *seen != cell)
                        ++mismatches[size_t(t)];
                    *seen = cell;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(bank.Count(), kFolders + kNames);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(mismatches[size_t(t)], 0) << "thread " << t;
        EXPECT_EQ(seenFolders[size_t(t)], seenFolders[0]) << "thread " << t;
        EXPECT_EQ(seenNames[size_t(t)], seenNames[0]) << "thread " << t;
    }
    for (int f = 0; f < kFolders; f += 997)
        EXPECT_EQ(*seenFolders[0][size_t(f)], folders[size_t(f)]);
}

} // namespace
