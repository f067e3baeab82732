#include "settings/SettingValue.h"

#include "platform/Registry.h"

#include <utility>

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

} // namespace

SettingValue NumberSetting(const char* name, std::atomic<int32_t>& field, int32_t defaultValue, SettingReset reset)
{
    const QString key = QString::fromLatin1(name);
    return {key, reset, [&field, defaultValue] { field.store(defaultValue, kRelaxed); },
            [&field, key](const Registry& registry) { field.store(registry.readInt32(key), kRelaxed); },
            [&field, key](Registry& registry) { registry.writeInt32(key, field.load(kRelaxed)); }};
}

SettingValue ByteSetting(const char* name, std::atomic<uint8_t>& field, uint8_t defaultValue, SettingReset reset)
{
    const QString key = QString::fromLatin1(name);
    return {key, reset, [&field, defaultValue] { field.store(defaultValue, kRelaxed); },
            [&field, key](const Registry& registry) { field.store(uint8_t(registry.readInt32(key)), kRelaxed); },
            [&field, key](Registry& registry) { registry.writeInt32(key, int32_t(field.load(kRelaxed))); }};
}

SettingValue UInt64Setting(const char* name, std::atomic<uint64_t>& field, std::function<uint64_t()> defaultValue,
                           SettingReset reset)
{
    const QString key = QString::fromLatin1(name);
    return {key, reset, [&field, defaultValue = std::move(defaultValue)] { field.store(defaultValue(), kRelaxed); },
            [&field, key](const Registry& registry) { field.store(uint64_t(registry.readInt64(key)), kRelaxed); },
            [&field, key](Registry& registry) { registry.writeInt64(key, int64_t(field.load(kRelaxed))); }};
}

SettingValue TextSetting(const char* name, SharedValue<QString>& field, QString defaultValue, SettingReset reset)
{
    return TextSetting(name, field, [defaultValue = std::move(defaultValue)] { return defaultValue; }, reset);
}

SettingValue TextSetting(const char* name, SharedValue<QString>& field, std::function<QString()> defaultValue,
                         SettingReset reset)
{
    const QString key = QString::fromLatin1(name);
    return {key, reset, [&field, defaultValue = std::move(defaultValue)] { field.set(defaultValue()); },
            [&field, key](const Registry& registry) { field.set(registry.readString(key)); },
            [&field, key](Registry& registry) { registry.writeString(key, field.get()); }};
}

SettingValue BoundTextSetting(const char* name, std::function<QString()> get, std::function<void(const QString&)> set,
                              QString defaultValue, SettingReset reset)
{
    const QString key = QString::fromLatin1(name);
    return {key, reset, [set, defaultValue = std::move(defaultValue)] { set(defaultValue); },
            [set, key](const Registry& registry) { set(registry.readString(key)); },
            [get = std::move(get), key](Registry& registry) { registry.writeString(key, get()); }};
}

SettingValue Utf8TextSetting(const char* name, SharedValue<QByteArray>& field, QByteArray defaultValue,
                             SettingReset reset)
{
    const QString key = QString::fromLatin1(name);
    return {key, reset, [&field, defaultValue = std::move(defaultValue)] { field.set(defaultValue); },
            [&field, key](const Registry& registry) { field.set(registry.readString(key).toUtf8()); },
            [&field, key](Registry& registry) { registry.writeString(key, QString::fromUtf8(field.get())); }};
}

SettingValue HostListSetting(const char* name, SharedValue<THostNameList>& field, SettingReset reset)
{
    const QString key = QString::fromLatin1(name);
    return {key, reset, [&field] { field.set(THostNameList()); },
            [&field, key](const Registry& registry) {
                THostNameList list;
                list.setText(registry.readString(key));
                field.set(std::move(list));
            },
            [&field, key](Registry& registry) { registry.writeString(key, field.get().text()); }};
}
