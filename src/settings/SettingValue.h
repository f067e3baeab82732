#pragma once

#include "settings/HostNameList.h"
#include "settings/SharedValue.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

class Registry;

// Which reset gives a value its default: every one, or only the full reset
// (first start, stale stored settings), which the restore-defaults command
// does not do.
enum class SettingReset { Always, FullOnly };

// One registry value of the settings: how to give its field the default, read
// it from the open key and write it there. Reading throws RegistryError when
// the value is missing or of another type, and then leaves the field as it
// was.
struct SettingValue {
    QString Name;
    SettingReset Reset = SettingReset::Always;
    std::function<void()> SetDefault;
    std::function<void(const Registry&)> Read;
    std::function<void(Registry&)> Write;
};

// The kinds of values. Each binds a field that outlives the catalogue (the
// settings record, or a process-wide value another module keeps).

// REG_DWORD, a 32-bit signed number.
SettingValue NumberSetting(const char* name, std::atomic<int32_t>& field, int32_t defaultValue,
                           SettingReset reset = SettingReset::Always);

// REG_DWORD of which only the low 8 bits are kept; written back as 0..255.
SettingValue ByteSetting(const char* name, std::atomic<uint8_t>& field, uint8_t defaultValue,
                         SettingReset reset = SettingReset::Always);

// REG_QWORD; its default worked out when the defaults are set.
SettingValue UInt64Setting(const char* name, std::atomic<uint64_t>& field, std::function<uint64_t()> defaultValue,
                           SettingReset reset = SettingReset::Always);

// REG_SZ. A missing value reads as the empty text (not as a failure).
SettingValue TextSetting(const char* name, SharedValue<QString>& field, QString defaultValue,
                         SettingReset reset = SettingReset::Always);
SettingValue TextSetting(const char* name, SharedValue<QString>& field, std::function<QString()> defaultValue,
                         SettingReset reset = SettingReset::Always);

// REG_SZ that another module keeps behind its own reader and writer.
// Missing: the empty text.
SettingValue BoundTextSetting(const char* name, std::function<QString()> get, std::function<void(const QString&)> set,
                              QString defaultValue, SettingReset reset = SettingReset::Always);

// REG_SZ held as 8-bit text, UTF-8 in memory. Missing: the empty text.
SettingValue Utf8TextSetting(const char* name, SharedValue<QByteArray>& field, QByteArray defaultValue,
                             SettingReset reset = SettingReset::Always);

// REG_SZ holding the list's text, one item a line; the default is the empty
// list. Missing: the empty list.
SettingValue HostListSetting(const char* name, SharedValue<THostNameList>& field,
                             SettingReset reset = SettingReset::Always);
