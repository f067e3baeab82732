#include "settings/LangTable.h"

namespace {

QString decodeEntry(const QByteArray& stored)
{
    const qsizetype nul = stored.indexOf('\0');
    QByteArray bytes = nul >= 0 ? stored.left(nul) : stored;
    if (bytes.size() > TLangTable::kMaxEntryBytes) {
        qsizetype cut = TLangTable::kMaxEntryBytes;
        // Back off continuation bytes so that no character is split.
        while (cut > 0 && (uchar(bytes[cut]) & 0xC0) == 0x80)
            --cut;
        bytes.truncate(cut);
    }
    return QString::fromUtf8(bytes);
}

} // namespace

TLangTable::TLangTable(const std::map<uint16_t, QByteArray>& entries)
{
    texts_.reserve(qsizetype(entries.size()));
    for (const auto& [id, bytes] : entries)
        texts_.insert(id, decodeEntry(bytes));
}

bool TLangTable::find(int32_t id, QString& text) const
{
    if (id < 0 || id > 0xFFFF)
        return false;
    const auto at = texts_.constFind(uint16_t(id));
    if (at == texts_.cend())
        return false;
    text = *at;
    return true;
}

bool TLangTable::hasText(int32_t id) const
{
    QString text;
    return find(id, text) && !text.isEmpty();
}

bool TLangTable::findInt(int32_t id, int32_t& value) const
{
    QString text;
    if (!find(id, text))
        return false;
    bool ok = false;
    const int32_t number = text.toInt(&ok, 10);
    if (ok)
        value = number;
    return ok;
}
