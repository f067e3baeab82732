#include "platform/RegistryTree.h"

#include <algorithm>

namespace platform {

bool sameRegistryName(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

const RegistryValue* RegistryKey::findValue(const QString& name) const
{
    for (const RegistryValue& value : values) {
        if (sameRegistryName(value.name, name))
            return &value;
    }
    return nullptr;
}

std::shared_ptr<RegistryKey> RegistryKey::findKey(const QString& name) const
{
    for (const auto& key : keys) {
        if (sameRegistryName(key->name, name))
            return key;
    }
    return nullptr;
}

void RegistryKey::setValue(RegistryValue value)
{
    for (RegistryValue& existing : values) {
        if (sameRegistryName(existing.name, value.name)) {
            value.name = existing.name;
            existing = std::move(value);
            return;
        }
    }
    values.push_back(std::move(value));
}

bool RegistryKey::removeValue(const QString& name)
{
    const auto it = std::find_if(values.begin(), values.end(),
                                 [&](const RegistryValue& value) { return sameRegistryName(value.name, name); });
    if (it == values.end())
        return false;
    values.erase(it);
    return true;
}

QStringList splitKeyPath(const QString& path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

bool keyPathWithin(const QStringList& inner, const QStringList& outer)
{
    if (inner.size() < outer.size())
        return false;
    for (qsizetype i = 0; i < outer.size(); ++i) {
        if (!sameRegistryName(inner[i], outer[i]))
            return false;
    }
    return true;
}

std::shared_ptr<RegistryKey> findKeyPath(const std::shared_ptr<RegistryKey>& root, const QStringList& parts)
{
    std::shared_ptr<RegistryKey> key = root;
    for (const QString& part : parts) {
        key = key->findKey(part);
        if (!key)
            return nullptr;
    }
    return key;
}

std::shared_ptr<RegistryKey> createKeyPath(const std::shared_ptr<RegistryKey>& root, const QStringList& parts,
                                           bool& created)
{
    created = false;
    if (parts.size() > kMaxKeyDepth)
        return nullptr;
    std::shared_ptr<RegistryKey> key = root;
    for (const QString& part : parts) {
        std::shared_ptr<RegistryKey> child = key->findKey(part);
        if (!child) {
            child = std::make_shared<RegistryKey>();
            child->name = part;
            key->keys.push_back(child);
            created = true;
        }
        key = std::move(child);
    }
    return key;
}

namespace {

void markDeleted(RegistryKey& key)
{
    key.deleted = true;
    for (const auto& child : key.keys)
        markDeleted(*child);
}

} // namespace

bool removeKeyPath(const std::shared_ptr<RegistryKey>& root, const QStringList& parts)
{
    if (parts.isEmpty())
        return false;
    const std::shared_ptr<RegistryKey> parent = findKeyPath(root, parts.mid(0, parts.size() - 1));
    if (!parent)
        return false;
    const auto it = std::find_if(parent->keys.begin(), parent->keys.end(),
                                 [&](const auto& key) { return sameRegistryName(key->name, parts.last()); });
    if (it == parent->keys.end())
        return false;
    markDeleted(**it);
    parent->keys.erase(it);
    return true;
}

} // namespace platform
