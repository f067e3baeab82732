/*
 * Builds the map from codec id to card once. Built-in cards go in first, then overrides read from
 * the sub-keys of IdCards\Codec. Each override starts from the card it replaces, or from the
 * default card when its id is new. The constructor's order matters: the default card must exist
 * before any override looks up its base, and `default_` is set only after the last insert. All
 * overrides go into one report line each, naming the codec and saying whether the card was updated
 * or added.
 */
#include "filekinds/IdCardsCodecCards.h"

#include "filekinds/IdCardsCodecIds.h"
#include "filekinds/IdCardsLog.h"
#include "platform/Registry.h"
#include "settings/ProgramKey.h"

#include <QStringList>

std::atomic<const TCodecIdCards*> gCodecIdCards{nullptr};

namespace {

// Key of the default card. A sub-key named "-1" also maps here and is skipped, so the default card
// always stays {0, 0}.
constexpr int32_t kDefaultCard = -1;

struct BuiltInCodecCard {
    int32_t CodecId;
    CodecIdCard Card;
};

// Cards are {Excluded, RealVideoMode}: the four RealVideo codecs decode in RealVideo mode, and
// AVS2 is excluded.
constexpr BuiltInCodecCard kBuiltInCards[] = {
    {kDefaultCard, {0, 0}},
    {CodecId::RV10, {0, 1}},
    {CodecId::RV20, {0, 1}},
    {CodecId::RV30, {0, 1}},
    {CodecId::RV40, {0, 1}},
    {CodecId::AVS2, {1, 0}},
};

// A sub-key's codec id: a decimal number, else -1.
int32_t CodecIdOfName(const QString& name)
{
    bool ok = false;
    // Base 10 only: "69" gives 69, while "0x45" or "69a" fails and gives -1, which the load loop
    // skips.
    const int32_t id = name.toInt(&ok, 10);
    return ok ? id : kDefaultCard;
}

} // namespace

TCodecIdCards::TCodecIdCards(const TCodecNameFn& codecName)
{
    LoadDefaultCodecIdCards();
    LoadFromIdCardsCodecRegistry(codecName);
    // Taken only after every insert; std::map nodes never move, so the pointer stays valid for the
    // map's whole life.
    default_ = &cards_.at(kDefaultCard);
}

void TCodecIdCards::LoadDefaultCodecIdCards()
{
    for (const BuiltInCodecCard& builtIn : kBuiltInCards)
        cards_[builtIn.CodecId] = builtIn.Card;
}

void TCodecIdCards::LoadFromIdCardsCodecRegistry(const TCodecNameFn& codecName)
{
    const QString overrideKey = ProgramSubKey(QStringLiteral("IdCards\\Codec"));
    QStringList names;
    {
        // Made when missing; a failed save of the new key is the store's own
        // warning and changes nothing here.
        Registry registry(Registry::Access::Read);
        // The `true` argument creates the key when it is missing; the key's sub-key names are the
        // codec ids to override.
        if (registry.openKey(overrideKey, true))
            names = registry.getKeyNames();
    }

    Registry registry(Registry::Access::Read);
    QString report;
    for (const QString& name : names) {
        const int32_t codecId = CodecIdOfName(name);
        if (codecId == kDefaultCard)
            continue;
        bool found = false;
        // While building, `default_` is still null, so an unknown id's base is the default card
        // reached through the map; `found` records whether the id had a card before.
        CodecIdCard card = *GetCodecIdCard(codecId, &found);
        registry.openKey(overrideKey + u'\\' + name, false);
        try {
            card.Excluded = registry.readInt32(QStringLiteral("Excluded"));
        } catch (const RegistryError&) {
        }
        try {
            // Only the low byte of the value is kept, read as signed: 255 gives -1 and 257 gives
            // 1.
            card.RealVideoMode = int8_t(uint8_t(registry.readInt32(QStringLiteral("RealVideoMode"))));
        } catch (const RegistryError&) {
        }
        // Stored at once, so a lookup made after this one already sees the overridden card.
        cards_[codecId] = card;
        // One line per override, for example "69
        // (name):\tExcluded=0\tRealVideoMode=1\t\t(CodecIdCard updated)\r\n".
        report += name + QStringLiteral(" (") + codecName(codecId) + QStringLiteral("):\t") + CodecIdCardToText(card)
                  + (found ? QStringLiteral("\t(CodecIdCard updated)") : QStringLiteral("\t(New CodecIdCard)"))
                  + QStringLiteral("\r\n");
    }
    if (!report.isEmpty())
        IDCARDS_LOG(QStringLiteral("Some CodecIdCard have been overloaded"), LOG_INFO, report);
}

const CodecIdCard* TCodecIdCards::GetCodecIdCard(int32_t codecId, bool* found) const noexcept
{
    const auto it = cards_.find(codecId);
    if (found)
        *found = it != cards_.end();
    if (it != cards_.end())
        return &it->second;
    // An unknown id gets the default card. Before `default_` is set, it is reached by its key,
    // which exists from the constructor's first step.
    return default_ ? default_ : &cards_.at(kDefaultCard);
}

QString CodecIdCardToText(const CodecIdCard& card)
{
    return QStringLiteral("Excluded=%1\tRealVideoMode=%2\t").arg(card.Excluded).arg(card.RealVideoMode);
}
