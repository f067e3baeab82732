#pragma once

#include "filekinds/IdCardsCard.h"
#include "filekinds/IdCardsKey.h"
#include "filekinds/IdCardsKinds.h"

#include <QString>
#include <QStringView>

#include <atomic>
#include <cstdint>
#include <map>

// The extension-card map: extension (".jpg", lower case) -> card. Built once,
// completely, by its constructor on the main thread: the seven kind cards
// ("IMAGE" ... "NONE", "FOLDER"), a copy of its kind card for every extension
// the file classes and the built-in kind lists give a kind, the built-in
// extension cards, and last the overrides under the registry key
// IdCards\Ext. From then on it is only read, from any thread, without a lock;
// no lookup inserts, and card pointers stay valid until the map is destroyed.
class TExtIdCards {
public:
    using TCards = std::map<QString, IdCard, IdCardKeyLess>;

    // File classes from the shared-mime-info database, dark lists from the
    // settings, overrides from the program's registry.
    TExtIdCards();
    TExtIdCards(const TFileClassSource& fileClasses, const TDarkTexts& dark);
    TExtIdCards(const TExtIdCards&) = delete;
    TExtIdCards& operator=(const TExtIdCards&) = delete;

    // The card of an extension with its dot, or of a path's extension; the
    // "NONE" card, with `found` false, when the map holds no such key. Case
    // is not changed: ".JPG" finds nothing. Never throws.
    const IdCard* GetIdCard(QStringView text, bool* found = nullptr) const noexcept;
    // `FF` of the key's card; 0 for a key shorter than two characters or
    // one the map does not hold.
    uint16_t GetFileFormat(QStringView text) const noexcept;
    // The kind of the key's card (an `FT` out of range as 6); 6 for an empty
    // key or one the map does not hold.
    uint8_t GetFileKind(QStringView text) const noexcept;

    // Every card with its key, in key order.
    const TCards& Cards() const { return cards_; }

private:
    void LoadDefaultIdCards(const TFileClassSource& fileClasses, const TDarkTexts& dark);
    void LoadFromPerceivedTypes(const TFileClassSource& fileClasses, const TDarkTexts& dark);
    void LoadFromIdCardsExtRegistry();
    const IdCard* find(QStringView key) const noexcept;
    IdCard& findOrInsert(const QString& key);

    TCards cards_;
    const IdCard* none_ = nullptr;
};

// The one-line text of a card in the override report: "FT=", "FF=", "SFF=",
// "Excluded=", "Transparent=", "Metadata=", "CodecViewer=", "CodecInfo=",
// "CodecHash=", "CodecThumb=", each with its number and a tab.
QString IdCardToText(const IdCard& card);

// The program's map, set by the main window once it is built; null before.
extern std::atomic<const TExtIdCards*> gExtIdCards;
