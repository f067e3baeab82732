#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

// The registry held in memory: keys holding typed values and sub-keys, both
// in the order they were added. Names compare without case (simple Unicode
// folding) and keep the spelling they were first written with. Nothing here
// locks: the store owns the tree and its mutex.
namespace platform {

// The Windows type numbers, so that a type means the same everywhere.
enum class RegistryType : uint32_t {
    Sz = 1,
    ExpandSz = 2,
    Binary = 3,
    Dword = 4,
    MultiSz = 7,
    Qword = 11,
};

bool sameRegistryName(const QString& a, const QString& b);

struct RegistryValue {
    QString name;
    RegistryType type = RegistryType::Sz;
    QString text;        // Sz, ExpandSz
    QStringList strings; // MultiSz
    QByteArray bytes;    // Binary
    uint64_t number = 0; // Dword (below 2^32), Qword
};

struct RegistryKey {
    QString name;
    std::vector<RegistryValue> values;
    std::vector<std::shared_ptr<RegistryKey>> keys;
    // Set when the key leaves the tree: an accessor still holding it then
    // sees no values and cannot write.
    bool deleted = false;

    const RegistryValue* findValue(const QString& name) const;
    std::shared_ptr<RegistryKey> findKey(const QString& name) const;

    // Replaces the data of a value of that name, keeping its spelling and
    // place, or appends it.
    void setValue(RegistryValue value);
    bool removeValue(const QString& name);
};

// "Software\Zentrovo\Crash" -> its names; empty parts (a leading, trailing
// or doubled backslash) are skipped, so "" is the root itself.
QStringList splitKeyPath(const QString& path);

// True when `inner` is `outer` or lies below it.
bool keyPathWithin(const QStringList& inner, const QStringList& outer);

std::shared_ptr<RegistryKey> findKeyPath(const std::shared_ptr<RegistryKey>& root, const QStringList& parts);

// Keys nest at most this deep below the root. The file reader stops at 1024
// nested JSON levels, two per key: a deeper key would make the whole file
// unreadable at the next start.
constexpr qsizetype kMaxKeyDepth = 500;

// Finds the key, making it and any missing parent; `created` tells whether
// anything was made. Null for a path deeper than kMaxKeyDepth.
std::shared_ptr<RegistryKey> createKeyPath(const std::shared_ptr<RegistryKey>& root, const QStringList& parts,
                                           bool& created);

// Takes the key and everything below it out of the tree. The root itself is
// never removed.
bool removeKeyPath(const std::shared_ptr<RegistryKey>& root, const QStringList& parts);

} // namespace platform
