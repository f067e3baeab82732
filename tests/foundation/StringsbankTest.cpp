/*
 * Tests a pool that hands out one shared QString cell per distinct text, compared
 * case-sensitively, and counts open scans so that it is emptied only when none remains open. The
 * tests cover sharing and case, the open and close counting, that pooled texts stay apart from
 * their neighbours and outlive the pool through copies, and that eight threads racing to insert
 * the same texts all get the same cell.
 */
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
    // A separate copy of the same characters, so the shared cell must come from comparing text,
    // not buffer addresses.
    const QString* again = bank.GetShared(QString(folder.constData(), folder.size()));
    EXPECT_EQ(first, again);
    EXPECT_EQ(*first, folder);
    EXPECT_NE(first->constData(), folder.constData()) << "the pool keeps a buffer of its own";

    EXPECT_NE(bank.GetShared(QStringLiteral("/A")), bank.GetShared(QStringLiteral("/a")));
    // A null string and an empty one count as one text; with the folder, /A and /a that makes four
    // cells.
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

    // Clear refuses while any scan is open, and ScanClosed empties the pool only when the count
    // reaches zero, so two opens need two closes.
    EXPECT_FALSE(bank.Clear()) << "items of open scans still point into the pool";
    EXPECT_FALSE(bank.ScanClosed());
    EXPECT_EQ(bank.Count(), 1);
    EXPECT_EQ(bank.GetShared(QStringLiteral("IMG_0001.JPG")), kept) << "an ended but open scan keeps its texts";

    EXPECT_TRUE(bank.ScanClosed());
    EXPECT_EQ(bank.OpenScans(), 0);
    EXPECT_EQ(bank.Count(), 0);
    // A close with no open scan returns false and the counter stays at zero instead of going
    // negative.
    EXPECT_FALSE(bank.ScanClosed()) << "an unbalanced close is refused";
    EXPECT_EQ(bank.OpenScans(), 0);

    const QString* fresh = bank.GetShared(QStringLiteral("IMG_0001.JPG"));
    EXPECT_EQ(*fresh, QStringLiteral("IMG_0001.JPG"));
    EXPECT_EQ(bank.Count(), 1);
    // With no scan open, Clear empties the pool at once and returns true.
    EXPECT_TRUE(bank.Clear());
    EXPECT_EQ(bank.Count(), 0);
}

// Short texts share buffers: each must still read as its own text, end with
// a zero, stay untouched by changes to copies of its neighbours, and a copy
// must stay good after the pool is emptied.
TEST(Stringsbank, PooledTextsAreIndependentAndOutliveThePool)
{
    std::vector<QString> texts;
    // 3000 short names for the shared buffers, plus a 306-character path and a text with a
    // character stored as two UTF-16 units.
    for (int n = 0; n < 3000; ++n)
        texts.push_back(QStringLiteral("name_%1.dat").arg(n));
    texts.push_back(QString(300, QLatin1Char('d')) + QStringLiteral("/deep"));
    texts.push_back(QStringLiteral("\u00e9t\u00e9 \U0001F600.jpg"));

    std::vector<QString> copies;
    {
        TStringsBank bank(false);
        std::vector<const QString*> pooled;
        for (const QString& text : texts)
            pooled.push_back(bank.GetShared(text));
        for (size_t i = 0; i < texts.size(); ++i) {
            ASSERT_EQ(*pooled[i], texts[i]);
            // Reads one unit past the size through utf16, which must be the terminating zero even
            // where another text follows in the same buffer.
            EXPECT_EQ(pooled[i]->utf16()[pooled[i]->size()], 0) << i;
        }

        // Each copy is changed a different way (append, prepend, single-character write, resize);
        // the pooled cells from 9 to 14 must keep their text.
        QString appended = *pooled[10];
        appended.append(QStringLiteral("-tail"));
        QString prepended = *pooled[11];
        prepended.prepend(QStringLiteral("head-"));
        QString overwritten = *pooled[12];
        overwritten[0] = QLatin1Char('X');
        QString resized = *pooled[13];
        resized.resize(40, QLatin1Char('z'));
        for (size_t i = 9; i < 15; ++i)
            EXPECT_EQ(*pooled[i], texts[i]) << i;
        EXPECT_EQ(appended, QStringLiteral("name_10.dat-tail"));
        EXPECT_EQ(prepended, QStringLiteral("head-name_11.dat"));
        EXPECT_EQ(overwritten, QStringLiteral("Xame_12.dat"));

        for (size_t i = 0; i < texts.size(); i += 7)
            copies.push_back(*pooled[i]);
        EXPECT_TRUE(bank.Clear());
    }
    // A copy is taken of every seventh text, so copies[c] pairs with texts[7c]: copies[1] is
    // name_7.dat, which the write below turns into n#me_7.dat, and copies[2] is name_14.dat.
    for (size_t i = 0, c = 0; i < texts.size(); i += 7, ++c)
        EXPECT_EQ(copies[c], texts[i]) << i;
    // The last holder of a shared buffer may change it in place; its former
    // neighbours are gone with the pool, the other copies must not change.
    copies[0].append(QStringLiteral("-mine"));
    copies[1][1] = QLatin1Char('#');
    EXPECT_EQ(copies[0], texts[0] + QStringLiteral("-mine"));
    EXPECT_EQ(copies[2], texts[14]);
    EXPECT_EQ(copies[1], QStringLiteral("n#me_7.dat"));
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
    // Each thread records the cell it last got for every folder and name index; a later call that
    // returns another cell counts as a mismatch.
    std::vector<std::vector<const QString*>> seenFolders(kThreads, std::vector<const QString*>(kFolders));
    std::vector<std::vector<const QString*>> seenNames(kThreads, std::vector<const QString*>(kNames));
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int path = 0; path < kPaths; ++path) {
                const int f = path / kFilesPerFolder;
                // The folder index changes every 50 paths while the name index cycles through all
                // 9973, so each name meets many folders.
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

    // Each folder text carries its own number, so the pool must hold exactly 20000 + 9973 cells.
    EXPECT_EQ(bank.Count(), kFolders + kNames);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(mismatches[size_t(t)], 0) << "thread " << t;
        // Comparing with thread 0 shows that all threads received the same cell for each text, not
        // just a cell that stayed consistent within one thread.
        EXPECT_EQ(seenFolders[size_t(t)], seenFolders[0]) << "thread " << t;
        EXPECT_EQ(seenNames[size_t(t)], seenNames[0]) << "thread " << t;
    }
    for (int f = 0; f < kFolders; f += 997)
        EXPECT_EQ(*seenFolders[0][size_t(f)], folders[size_t(f)]);
}

} // namespace
