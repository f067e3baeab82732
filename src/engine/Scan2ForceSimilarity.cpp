/*
 * Keeps the user's never-similar file pairs as registry values named by a pair key, plus a sorted
 * copy of the keys loaded at construction. The key is built from the two items' 16-byte path keys:
 * the greater goes first, both are written as hexadecimal into a fixed array of 64 characters, and
 * IsForced searches the sorted copy for it under a shared lock. Writes go straight to the
 * registry; only RemovePair also edits the loaded copy.
 */
#include "engine/Scan2ForceSimilarity.h"

#include "foundation/LibGenBytes.h"
#include "model/ScanItem.h"
#include "platform/Registry.h"
#include "settings/ProgramKey.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace {

constexpr int kPathKeyBytes = 16;
// Two hexadecimal digits per byte: 16 bytes give 32 characters, and the pair gives 64.
constexpr int kPairKeyLength = 4 * kPathKeyBytes;

// A pair key built on the stack: IsForced runs for every candidate pair of
// the media pools.
using PairKeyChars = std::array<char16_t, kPairKeyLength>;

// Byte 0 is the lowest: bytes 01 02 00 00 00 00 00 00 read as 0x0201.
uint64_t loadLittleEndian(const uint8_t* bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value |= uint64_t(bytes[i]) << (8 * i);
    return value;
}

// Bytes 0-7, then bytes 8-15, each a little-endian number.
bool pathKeyLess(const uint8_t* a, const uint8_t* b)
{
    const uint64_t lowA = loadLittleEndian(a);
    const uint64_t lowB = loadLittleEndian(b);
    if (lowA != lowB)
        return lowA < lowB;
    return loadLittleEndian(a + 8) < loadLittleEndian(b + 8);
}

PairKeyChars pairKeyChars(const TScanItem& a, const TScanItem& b)
{
    const uint8_t* keyA = a.RowImage.PathKey();
    const uint8_t* keyB = b.RowImage.PathKey();
    // True when a's key is the greater, so a is written first; with equal keys b goes first, which
    // gives the same text.
    const bool aFirst = pathKeyLess(keyB, keyA);
    PairKeyChars chars{};
    BytesToHex(aFirst ? keyA : keyB, chars.data(), kPathKeyBytes, true);
    BytesToHex(aFirst ? keyB : keyA, chars.data() + 2 * kPathKeyBytes, kPathKeyBytes, true);
    return chars;
}

// The view borrows the array and is valid only while that array lives, hence the named local in
// IsForced.
QStringView view(const PairKeyChars& chars)
{
    return QStringView(chars.data(), kPairKeyLength);
}

bool keyLess(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseSensitive) < 0;
}

} // namespace

TForceSimilarity::TForceSimilarity(bool load, platform::RegistryStore& store)
    : RegistryPath(ProgramSubKey(QStringLiteral("ForceSimilarity"))), m_store(store)
{
    EnsureKey();
    if (!load)
        return;
    // Registry names compare without case, so a key written in lower case by
    // hand still names its pair.
    for (const QString& name : ReadValueNames())
        Keys.push_back(name.toUpper());
    // Uses the same comparator as the searches below, which depend on this order.
    std::sort(Keys.begin(), Keys.end(), [](const QString& a, const QString& b) { return keyLess(a, b); });
}

QString TForceSimilarity::PairKey(const TScanItem& a, const TScanItem& b)
{
    return view(pairKeyChars(a, b)).toString();
}

bool TForceSimilarity::IsForced(const TScanItem& a, const TScanItem& b) const
{
    std::shared_lock lock(m_keysMutex);
    // With no loaded pairs, the key is not even built.
    if (Keys.empty())
        return false;
    const PairKeyChars chars = pairKeyChars(a, b);
    const QStringView key = view(chars);
    const auto found = std::lower_bound(Keys.begin(), Keys.end(), key,
                                        [](const QString& entry, QStringView wanted) { return keyLess(entry, wanted); });
    // lower_bound gives the first key not less than the wanted one; only an equal one means a
    // forced pair.
    return found != Keys.end() && QStringView(*found) == key;
}

QString TForceSimilarity::AddPairs(std::span<const TScanItem* const> first, std::span<const TScanItem* const> second)
{
    // Checked before the registry is opened, so nothing is written.
    if (first.size() != second.size())
        return QString();
    Registry registry(Registry::Access::Write, m_store);
    registry.openKey(RegistryPath, true);
    QString text;
    for (size_t i = 0; i < first.size(); ++i) {
        const QString key = PairKey(*first[i], *second[i]);
        registry.writeInt32(key, 0);
        text += first[i]->GetLogText(2) + u' ' + second[i]->GetLogText(2) + QStringLiteral(" -> ") + key +
                QStringLiteral("\r\n");
    }
    registry.closeKey();
    return text;
}

QString TForceSimilarity::RemovePair(const TScanItem& a, const TScanItem& b)
{
    const QString key = PairKey(a, b);
    Registry registry(Registry::Access::Write, m_store);
    registry.openKey(RegistryPath, true);
    registry.deleteValue(key);
    registry.closeKey();

    // The lock covers only the edit of the loaded keys, not the registry write.
    std::unique_lock lock(m_keysMutex);
    const auto found = std::lower_bound(Keys.begin(), Keys.end(), key,
                                        [](const QString& entry, const QString& wanted) { return keyLess(entry, wanted); });
    if (found != Keys.end() && *found == key)
        Keys.erase(found);
    return key;
}

void TForceSimilarity::Clear()
{
    Registry registry(Registry::Access::Write, m_store);
    registry.deleteKey(RegistryPath);
    registry.closeKey();
    // The deleted key is made again, empty.
    EnsureKey();
}

QStringList TForceSimilarity::ReadValueNames() const
{
    Registry registry(Registry::Access::Read, m_store);
    if (!registry.openKey(RegistryPath, false))
        return QStringList();
    return registry.getValueNames();
}

void TForceSimilarity::EnsureKey()
{
    Registry registry(Registry::Access::Read, m_store);
    if (registry.keyExists(RegistryPath))
        return;
    registry.openKey(RegistryPath, true);
    registry.closeKey();
}
