/*
 * Checks the forced-similarity list, which records pairs of items by a key built from their two
 * 16-byte path keys and stores each pair as a value name under one registry key. A list
 * constructed with load true reads the stored names once. AddPairs, RemovePair and Clear write to
 * the registry, and the tests show which of them also change a list that is already loaded. The
 * registry lives in a JSON file of its own in the fixture's home, and NextRun opens that file
 * afresh to see what a later run would read.
 */
#include "engine/Scan2ForceSimilarity.h"

#include "model/ScanItemPaths.h"
#include "model/ScanItemTestSupport.h"
#include "platform/Registry.h"
#include "platform/RegistryStore.h"
#include "settings/ProgramKey.h"

#include <QString>

#include <array>
#include <map>
#include <memory>
#include <vector>

using namespace scanitemtest;

namespace {

const QString kForceKey = QStringLiteral("Software\\Zentrovo\\ForceSimilarity");

// 32 hexadecimal digits: the bytes given at their positions, zeros elsewhere,
// written from byte 15 down to byte 0.
QString reversedHex(const std::map<int, uint8_t>& bytes)
{
    QString text;
    // Bytes are written from 15 down to 0, so {15: 0x01} gives "01" followed by 30 zeros.
    for (int i = 15; i >= 0; --i) {
        const auto found = bytes.find(i);
        const uint8_t value = found == bytes.end() ? 0 : found->second;
        // Two upper-case digits per byte, zero-padded.
        text += QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

} // namespace

class ForceSimilarityTest : public ScanItemFixture {
protected:
    // The pairs live in a registry file of their own, so that a "next run"
    // can read back only what reached the disk.
    QString file() const { return home.path() + QStringLiteral("/force-registry.json"); }
    // One store per fixture, replaced by NextRun.
    std::unique_ptr<platform::RegistryStore> forceStore = std::make_unique<platform::RegistryStore>(file());

    // load chooses whether the list reads the stored pairs at construction.
    std::unique_ptr<TForceSimilarity> List(bool load) { return std::make_unique<TForceSimilarity>(load, *forceStore); }

    void NextRun() { forceStore = std::make_unique<platform::RegistryStore>(file()); }

    std::unique_ptr<TScanItem> WithKey(const QString& name, const std::map<int, uint8_t>& bytes)
    {
        auto item = Make(QStringLiteral("/photos"), name, 10);
        std::array<uint8_t, 16> key{};
        for (const auto& [position, value] : bytes)
            key[size_t(position)] = value;
        // The bytes are set directly, so the name passed to Make does not decide the key here.
        item->RowImage.SetPathKey(key.data());
        return item;
    }

    QStringList StoredNames() const
    {
        Registry registry(Registry::Access::Read, *forceStore);
        // A missing key reads as no names.
        return registry.openKey(kForceKey, false) ? registry.getValueNames() : QStringList();
    }
};

TEST_F(ForceSimilarityTest, PairKeyPutsTheGreaterPathKeyFirstWhicheverOrderTheItemsCome)
{
    struct Case {
        const char* what;
        std::map<int, uint8_t> a;
        std::map<int, uint8_t> b;
        bool aFirst;
    };
    // PairKey compares the two path keys as two little-endian 8-byte values, bytes 0–7 before
    // bytes 8–15, and writes the greater key first. In the second case a has 0x02 at byte 0
    // against b's 0x01, so a leads even though b is greater at byte 15.
    const Case cases[] = {
        {"only byte 15 differs", {{15, 0x01}}, {{15, 0x02}}, false},
        {"bytes 0-7 decide before 8-15", {{0, 0x02}, {15, 0x01}}, {{0, 0x01}, {15, 0x02}}, true},
        // Little-endian: byte 7 outweighs byte 0.
        {"byte 7 outweighs byte 0", {{0, 0xFF}}, {{7, 0x01}}, false},
        {"byte 15 outweighs byte 8", {{8, 0xFF}}, {{15, 0x01}}, false},
        {"equal keys", {{3, 0x5A}}, {{3, 0x5A}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto a = WithKey(QStringLiteral("a.jpg"), c.a);
        const auto b = WithKey(QStringLiteral("b.jpg"), c.b);
        const QString expected = c.aFirst ? reversedHex(c.a) + reversedHex(c.b) : reversedHex(c.b) + reversedHex(c.a);
        // Both argument orders give the same key.
        EXPECT_EQ(TForceSimilarity::PairKey(*a, *b), expected);
        EXPECT_EQ(TForceSimilarity::PairKey(*b, *a), expected);
    }
}

TEST_F(ForceSimilarityTest, AddedPairsReachOnlyListsLoadedLaterAndSurviveTheNextRun)
{
    const auto a = Make(QStringLiteral("/photos"), QStringLiteral("a.jpg"), 10);
    const auto b = Make(QStringLiteral("/photos"), QStringLiteral("b.jpg"), 20);
    const auto c = Make(QStringLiteral("/photos"), QStringLiteral("c.jpg"), 30);
    const auto d = Make(QStringLiteral("/photos"), QStringLiteral("A.jpg"), 10);

    auto open = List(true);
    const std::vector<const TScanItem*> first = {a.get(), c.get()};
    const std::vector<const TScanItem*> second = {b.get(), a.get()};
    // Pairs are taken index by index, (a, b) then (c, a), with one log line each ending in the
    // pair key and CRLF.
    const QString text = open->AddPairs(first, second);

    const QString keyAB = TForceSimilarity::PairKey(*a, *b);
    const QString keyCA = TForceSimilarity::PairKey(*c, *a);
    // The first expected line spells the log format out; the second is built with GetLogText(2).
    EXPECT_EQ(text, QStringLiteral("[Filename=\"/photos/a.jpg\"\tHash=0x%1\tSize=10] "
                                   "[Filename=\"/photos/b.jpg\"\tHash=0x%2\tSize=20] -> %3\r\n")
                            .arg(GetKeyText(*a), GetKeyText(*b), keyAB) +
                        c->GetLogText(2) + u' ' + a->GetLogText(2) + QStringLiteral(" -> ") + keyCA +
                        QStringLiteral("\r\n"));
    EXPECT_EQ(StoredNames(), (QStringList{keyAB, keyCA}));
    {
        Registry registry(Registry::Access::Read, *forceStore);
        ASSERT_TRUE(registry.openKey(kForceKey, false));
        // Each pair is a value named by its key, holding 0.
        EXPECT_EQ(registry.readInt32(keyAB), 0);
    }

    // The open search keeps what it loaded.
    EXPECT_FALSE(open->IsForced(*a, *b));

    NextRun();
    const auto later = List(true);
    // A list loaded in the next run sees both pairs in either order, including (a, c), since the
    // key does not depend on order.
    EXPECT_TRUE(later->IsForced(*a, *b));
    EXPECT_TRUE(later->IsForced(*b, *a));
    EXPECT_TRUE(later->IsForced(*a, *c));
    // b and c were not paired.
    EXPECT_FALSE(later->IsForced(*b, *c));
    // The path key is of the exact path: another case is another file.
    EXPECT_FALSE(later->IsForced(*d, *b));
    // Without load nothing is forced.
    EXPECT_FALSE(List(false)->IsForced(*a, *b));
}

TEST_F(ForceSimilarityTest, ListsOfDifferentLengthsWriteNothing)
{
    const auto a = Make(QStringLiteral("/photos"), QStringLiteral("a.jpg"));
    const auto b = Make(QStringLiteral("/photos"), QStringLiteral("b.jpg"));
    const auto c = Make(QStringLiteral("/photos"), QStringLiteral("c.jpg"));
    const std::vector<const TScanItem*> two = {a.get(), b.get()};
    const std::vector<const TScanItem*> three = {a.get(), b.get(), c.get()};

    // Mismatched lengths return empty text and store nothing, not even the pairs the shorter list
    // could form.
    EXPECT_EQ(List(false)->AddPairs(two, three), QString());
    EXPECT_TRUE(StoredNames().isEmpty());
}

TEST_F(ForceSimilarityTest, KeyIsMadeAtConstructionAndAHandWrittenLowerCaseNameStillCounts)
{
    EXPECT_FALSE(Registry(Registry::Access::Read, *forceStore).keyExists(kForceKey));
    const auto list = List(false);
    EXPECT_TRUE(Registry(Registry::Access::Read, *forceStore).keyExists(kForceKey));
    // Constructing a list creates the key, even without loading, at the program sub-key path.
    EXPECT_EQ(list->RegistryPath, ProgramSubKey(QStringLiteral("ForceSimilarity")));

    const auto a = Make(QStringLiteral("/photos"), QStringLiteral("a.jpg"));
    const auto b = Make(QStringLiteral("/photos"), QStringLiteral("b.jpg"));
    {
        Registry registry(Registry::Access::All, *forceStore);
        ASSERT_TRUE(registry.openKey(kForceKey, false));
        // A name written in lower case by hand still matches on load, so names are matched without
        // regard to case.
        registry.writeInt32(TForceSimilarity::PairKey(*a, *b).toLower(), 0);
    }
    EXPECT_TRUE(List(true)->IsForced(*a, *b));
}

TEST_F(ForceSimilarityTest, RemovePairForgetsItInTheRegistryAndInTheLoadedList)
{
    const auto a = Make(QStringLiteral("/photos"), QStringLiteral("a.jpg"));
    const auto b = Make(QStringLiteral("/photos"), QStringLiteral("b.jpg"));
    const auto c = Make(QStringLiteral("/photos"), QStringLiteral("c.jpg"));
    const std::vector<const TScanItem*> first = {a.get(), a.get()};
    const std::vector<const TScanItem*> second = {b.get(), c.get()};
    // One list stores (a, b) and (a, c); a second list loads them.
    List(false)->AddPairs(first, second);
    const auto list = List(true);

    // Never added: the key is still answered and nothing else changes.
    EXPECT_EQ(list->RemovePair(*b, *c), TForceSimilarity::PairKey(*b, *c));
    EXPECT_TRUE(list->IsForced(*a, *b));
    EXPECT_TRUE(list->IsForced(*a, *c));
    EXPECT_EQ(StoredNames().size(), 2);

    // Removing (b, a) drops the (a, b) pair both from the loaded list and from the registry.
    EXPECT_EQ(list->RemovePair(*b, *a), TForceSimilarity::PairKey(*a, *b));
    EXPECT_FALSE(list->IsForced(*a, *b));
    EXPECT_TRUE(list->IsForced(*a, *c));
    NextRun();
    EXPECT_EQ(StoredNames(), QStringList{TForceSimilarity::PairKey(*a, *c)});
}

TEST_F(ForceSimilarityTest, ClearEmptiesTheRegistryButNotTheLoadedList)
{
    const auto a = Make(QStringLiteral("/photos"), QStringLiteral("a.jpg"));
    const auto b = Make(QStringLiteral("/photos"), QStringLiteral("b.jpg"));
    const std::vector<const TScanItem*> first = {a.get()};
    const std::vector<const TScanItem*> second = {b.get()};
    List(false)->AddPairs(first, second);
    const auto loaded = List(true);

    // Clear through a separate list empties the stored names, while the list loaded earlier keeps
    // its pair.
    List(false)->Clear();

    EXPECT_TRUE(loaded->IsForced(*a, *b));
    NextRun();
    // The key itself survives the clear.
    EXPECT_TRUE(Registry(Registry::Access::Read, *forceStore).keyExists(kForceKey));
    EXPECT_TRUE(List(true)->ReadValueNames().isEmpty());
    EXPECT_FALSE(List(true)->IsForced(*a, *b));
}
