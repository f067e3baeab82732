#pragma once

#include "platform/RegistryStore.h"

#include <QString>
#include <QStringList>

#include <shared_mutex>
#include <span>
#include <vector>

class TScanItem;

// The pairs of files the user declared never similar. Each pair is one value
// below "<program key>\ForceSimilarity": its name is the pair key (64
// upper-case hexadecimal digits, the greater of the two path keys first), its
// data the integer 0, never read. The key does not depend on the order in
// which the two files are given.
//
// A search loads the pairs once, when it is made, and honours them until it
// ends; pairs added meanwhile reach only lists loaded later. Registry write
// failures throw RegistryError to the caller.
//
// IsForced runs on pool workers while RemovePair may run on the main thread,
// so the loaded keys sit behind a reader-writer lock.
class TForceSimilarity {
public:
    // Creates the registry key when missing; with `load`, reads the pairs.
    explicit TForceSimilarity(bool load, platform::RegistryStore& store = platform::RegistryStore::global());
    TForceSimilarity(const TForceSimilarity&) = delete;
    TForceSimilarity& operator=(const TForceSimilarity&) = delete;

    // "<program key>\ForceSimilarity".
    const QString RegistryPath;

    // The two path keys, each written from byte 15 down to byte 0, the
    // greater first. Keys compare by bytes 0-7, then bytes 8-15, each half
    // read as a little-endian number.
    static QString PairKey(const TScanItem& a, const TScanItem& b);

    // Whether the pair was among the loaded ones.
    bool IsForced(const TScanItem& a, const TScanItem& b) const;

    // Writes the pairs first[i], second[i] and answers one line per pair:
    // "<log text of first> <log text of second> -> <pair key>" and CR LF.
    // Lists of different lengths write nothing and answer "". The loaded
    // pairs do not change.
    QString AddPairs(std::span<const TScanItem* const> first, std::span<const TScanItem* const> second);

    // Deletes the pair from the registry and from the loaded pairs, whether
    // or not it was there; answers its key.
    QString RemovePair(const TScanItem& a, const TScanItem& b);

    // Deletes every remembered pair from the registry, leaving the key empty.
    // The loaded pairs do not change.
    void Clear();

    // The pair keys now in the registry, in the order they were added.
    QStringList ReadValueNames() const;

    // Creates the registry key when it does not exist.
    void EnsureKey();

private:
    platform::RegistryStore& m_store;

    mutable std::shared_mutex m_keysMutex;
    // Upper-case and sorted by code unit, for a binary search.
    std::vector<QString> Keys;
};
