#include "filekinds/IdCardsMap.h"

#include "filekinds/IdCardsDefaults.h"
#include "filekinds/IdCardsFileClasses.h"
#include "filekinds/IdCardsLog.h"
#include "platform/Registry.h"
#include "settings/ProgramKey.h"

#include <QStringList>


std::atomic<const TExtIdCards*> gExtIdCards{nullptr};

namespace {

const QString kNoneKey = QStringLiteral("NONE");

// Reads one 32-bit override value into a card field, narrowed to the
// field's width; a missing value, or one that is not a number, leaves the
// field as it was.
template <class Field>
void ReadOverride(const Registry& registry, const char* name, Field& field)
{
    try {
        field = Field(uint32_t(registry.readInt32(QLatin1String(name))));
    } catch (const RegistryError&) {
    }
}

// Values that the readers cannot act on as the overrider meant: a kind out
// of 1..6, or a decoder field holding no single code. The card keeps them
// (readers fall back to their defaults), but the log says so.
QString OutOfRangeFields(const IdCard& card)
{
    QStringList fields;
    if (card.FT < FT_IMAGE || card.FT > FT_NONE)
        fields << QStringLiteral("FT");
    const std::pair<const char*, uint32_t> codes[] = {{"Metadata", card.Metadata},
                                                      {"eCodecViewer", card.eCodecViewer},
                                                      {"eCodecInfo", card.eCodecInfo},
                                                      {"eCodecHash", card.eCodecHash},
                                                      {"eCodecThumb", card.eCodecThumb}};
    for (const auto& [name, code] : codes)
        if (!IsDecoderCode(code))
            fields << QLatin1String(name);
    return fields.join(QStringLiteral(", "));
}

} // namespace

TExtIdCards::TExtIdCards()
    : TExtIdCards(TMimeFileClasses(), DarkTextsFromSettings())
{
}

TExtIdCards::TExtIdCards(const TFileClassSource& fileClasses, const TDarkTexts& dark)
{
    LoadDefaultIdCards(fileClasses, dark);
    LoadFromIdCardsExtRegistry();
    none_ = &findOrInsert(kNoneKey);
}

void TExtIdCards::LoadDefaultIdCards(const TFileClassSource& fileClasses, const TDarkTexts& dark)
{
    for (const TBuiltInIdCard& builtIn : KindIdCards())
        findOrInsert(QString::fromUtf16(builtIn.Key)) = builtIn.Card;
    LoadFromPerceivedTypes(fileClasses, dark);
    for (const TBuiltInIdCard& builtIn : ExtensionIdCards())
        findOrInsert(QString::fromUtf16(builtIn.Key)) = builtIn.Card;
}

void TExtIdCards::LoadFromPerceivedTypes(const TFileClassSource& fileClasses, const TDarkTexts& dark)
{
    TKindMap kinds;
    ScanPerceivedTypes(kinds, fileClasses, dark);
    for (const auto& [extension, kind] : kinds) {
        const IdCard kindCard = findOrInsert(IdCardKindName(kind));
        findOrInsert(extension) = kindCard;
    }
}

void TExtIdCards::LoadFromIdCardsExtRegistry()
{
    const QString overrideKey = ProgramSubKey(QStringLiteral("IdCards\\Ext"));
    QStringList names;
    {
        // Made when missing; a failed save of the new key is the store's own
        // warning and changes nothing here.
        Registry registry(Registry::Access::Read);
        if (registry.openKey(overrideKey, true))
            names = registry.getKeyNames();
    }

    Registry registry(Registry::Access::Read);
    QString report;
    QString outOfRange;
    for (const QString& name : names) {
        bool found = false;
        IdCard card = *GetIdCard(name, &found);
        // A sub-key that cannot be opened leaves every value unread: the
        // base card is stored and reported as it is.
        registry.openKey(overrideKey + u'\\' + name, false);
        ReadOverride(registry, "FT", card.FT);
        ReadOverride(registry, "FF", card.FF);
        ReadOverride(registry, "SFF", card.SFF);
        ReadOverride(registry, "Excluded", card.Excluded);
        ReadOverride(registry, "Transparent", card.Transparent);
        ReadOverride(registry, "Metadata", card.Metadata);
        ReadOverride(registry, "Crc3", card.Crc3);
        ReadOverride(registry, "eCodecViewer", card.eCodecViewer);
        ReadOverride(registry, "eCodecInfo", card.eCodecInfo);
        ReadOverride(registry, "eCodecHash", card.eCodecHash);
        ReadOverride(registry, "eCodecThumb", card.eCodecThumb);

        findOrInsert(name) = card;
        report += name + QStringLiteral(":\t") + IdCardToText(card)
                  + (found ? QStringLiteral("\t(IdCard updated)") : QStringLiteral("\t(New IdCard)"))
                  + QStringLiteral("\r\n");
        const QString fields = OutOfRangeFields(card);
        if (!fields.isEmpty())
            outOfRange += name + QStringLiteral(":\t") + fields + QStringLiteral("\r\n");
    }
    if (!report.isEmpty())
        IDCARDS_LOG(QStringLiteral("Some ExtIdCard have been overloaded"), LOG_INFO, report);
    if (!outOfRange.isEmpty())
        IDCARDS_LOG(QStringLiteral("Some ExtIdCard overloads hold values out of range"), LOG_WARNING, outOfRange);
}

const IdCard* TExtIdCards::find(QStringView key) const noexcept
{
    const auto it = cards_.find(key);
    return it == cards_.end() ? nullptr : &it->second;
}

IdCard& TExtIdCards::findOrInsert(const QString& key)
{
    return cards_.try_emplace(key).first->second;
}

const IdCard* TExtIdCards::GetIdCard(QStringView text, bool* found) const noexcept
{
    const QStringView key = IdCardLookupKey(text);
    const IdCard* card = key.isEmpty() ? nullptr : find(key);
    if (found)
        *found = card != nullptr;
    if (card)
        return card;
    // While the map is being built "NONE" is reached by its key; it exists
    // from the first step on.
    return none_ ? none_ : find(kNoneKey);
}

uint16_t TExtIdCards::GetFileFormat(QStringView text) const noexcept
{
    const QStringView key = IdCardLookupKey(text);
    const IdCard* card = key.size() < 2 ? nullptr : find(key);
    return card ? card->FF : 0;
}

uint8_t TExtIdCards::GetFileKind(QStringView text) const noexcept
{
    const QStringView key = IdCardLookupKey(text);
    const IdCard* card = key.isEmpty() ? nullptr : find(key);
    return card ? IdCardKind(*card) : uint8_t(FT_NONE);
}

QString IdCardToText(const IdCard& card)
{
    return QStringLiteral("FT=%1\tFF=%2\tSFF=%3\tExcluded=%4\tTransparent=%5\tMetadata=%6\tCodecViewer=%7\t"
                          "CodecInfo=%8\tCodecHash=%9\tCodecThumb=%10\t")
        .arg(int(int8_t(card.FT)))
        .arg(uint(card.FF))
        .arg(uint(card.SFF))
        .arg(int(int8_t(card.Excluded)))
        .arg(int(int8_t(card.Transparent)))
        .arg(card.Metadata)
        .arg(card.eCodecViewer)
        .arg(card.eCodecInfo)
        .arg(card.eCodecHash)
        .arg(card.eCodecThumb);
}
