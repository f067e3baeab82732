/*
 * Implements Registry's key and value operations on the in-memory tree of a shared RegistryStore.
 * Each public call first takes the store's lock through lockLoaded, and the helpers ending in
 * Locked expect that lock to be held. A Registry holds at most one open key, key_, with its split
 * path keyPath_. A change marks both the store and this object as changed. changedLocked then
 * decides when to save: at once under a write-through path, otherwise when closeLocked runs. Typed
 * reads and writes go through requireValue and write, which check the access flags and that the
 * open key has not been deleted since it was opened.
 */
#include "platform/Registry.h"

#include "platform/FileNames.h"
#include "platform/RegistryTypeError.h"

using platform::RegistryType;
using platform::RegistryValue;

namespace {

// Each error names the value through displayName, as the reader would see it.
RegistryError failedToGet(const QString& name)
{
    return RegistryError(QStringLiteral("Failed to get data for '%1'").arg(platform::displayName(name)));
}

RegistryTypeError invalidType(const QString& name)
{
    return RegistryTypeError(QStringLiteral("Invalid data type for '%1'").arg(platform::displayName(name)));
}

RegistryError failedToSet(const QString& name)
{
    return RegistryError(QStringLiteral("Failed to set data for '%1'").arg(platform::displayName(name)));
}

// Only name and type are set; each caller fills the one data field that matches the type.
RegistryValue typedValue(const QString& name, RegistryType type)
{
    RegistryValue value;
    value.name = name;
    value.type = type;
    return value;
}

} // namespace

Registry::Registry(Access access, platform::RegistryStore& store)
    : store_(store)
    , access_(access)
{
}

// The close may save; closeQuietlyLocked swallows a RegistryError, so the destructor does not
// throw it.
Registry::~Registry()
{
    auto lock = store_.lockLoaded();
    closeQuietlyLocked();
}

bool Registry::canRead() const
{
    // Access is a bit set: All (3) passes both checks, Read (1) passes only canRead, Write (2)
    // only canWrite.
    return (int(access_) & int(Access::Read)) != 0;
}

bool Registry::canWrite() const
{
    return (int(access_) & int(Access::Write)) != 0;
}

bool Registry::hasLiveKeyLocked() const
{
    // A key whose deleted flag is set counts as gone: reads see nothing and writes fail, though
    // key_ still points at it.
    return key_ && !key_->deleted;
}

bool Registry::openKey(const QString& path, bool create)
{
    auto lock = store_.lockLoaded();
    // Closing first saves any pending change of the previous key, and it leaves no current key if
    // the open below fails.
    closeQuietlyLocked();
    const QStringList parts = platform::splitKeyPath(path);
    std::shared_ptr<platform::RegistryKey> key;
    if (create) {
        bool created = false;
        key = platform::createKeyPath(store_.rootLocked(), parts, created);
        // A key that could not be saved yet exists in memory and is saved
        // with the next change.
        if (created)
            changedLocked(false, parts);
    } else {
        // Without create, nothing is made, and a missing key anywhere on the path gives null.
        key = platform::findKeyPath(store_.rootLocked(), parts);
    }
    // A null key leaves key_ empty, as the close above already made it.
    if (!key)
        return false;
    key_ = std::move(key);
    keyPath_ = parts;
    return true;
}

void Registry::closeKey()
{
    auto lock = store_.lockLoaded();
    closeLocked();
}

void Registry::closeLocked()
{
    key_.reset();
    keyPath_.clear();
    // changed_ is cleared before the save, so a save that throws is not thrown again by a later
    // close or by the destructor.
    if (changed_) {
        changed_ = false;
        store_.saveLocked(platform::RegistryStore::Refusal::ThrownOnce);
    }
}

void Registry::closeQuietlyLocked()
{
    // Only RegistryError is caught; any other exception still leaves the call.
    try {
        closeLocked();
    } catch (const RegistryError&) {
        // The store has told why, keeps the change and tries again at its
        // next save.
    }
}

bool Registry::hasCurrentKey() const
{
    auto lock = store_.lockLoaded();
    return key_ != nullptr;
}

bool Registry::keyExists(const QString& path) const
{
    auto lock = store_.lockLoaded();
    return platform::findKeyPath(store_.rootLocked(), platform::splitKeyPath(path)) != nullptr;
}

bool Registry::valueExists(const QString& name) const
{
    auto lock = store_.lockLoaded();
    // Without read access the value counts as missing rather than throwing.
    return canRead() && hasLiveKeyLocked() && key_->findValue(name) != nullptr;
}

void Registry::changedLocked(bool deletion, const QStringList& keyPath)
{
    store_.changedLocked();
    changed_ = true;
    // A removal of keys was asked for by its caller, who learns as at a
    // key's close that it did not reach the disk.
    if (deletion) {
        // A deletion is saved at once only under a write-through path, and a refused save throws
        // once, as a close does; otherwise changed_ stays set until the close.
        if (store_.deletionWritesThroughLocked(keyPath))
            store_.saveLocked(platform::RegistryStore::Refusal::ThrownOnce);
        return;
    }
    // A written-through value is saved here, at once. One the disk refuses
    // (full, read-only) stays in memory for the store's next save, and the
    // store has told why: the bookkeeping of a running search never stops on
    // it, nor does the close of the key try again.
    if (store_.writesThroughLocked(keyPath)) {
        // Kept means a refused save does not throw. changed_ is cleared because the store itself
        // holds the change for its next save.
        store_.saveLocked(platform::RegistryStore::Refusal::Kept);
        changed_ = false;
    }
}

bool Registry::deleteKey(const QString& path)
{
    auto lock = store_.lockLoaded();
    const QStringList parts = platform::splitKeyPath(path);
    // Needs no access flag and no current key; the path is taken from the root, like openKey's.
    if (!platform::removeKeyPath(store_.rootLocked(), parts))
        return false;
    changedLocked(true, parts);
    return true;
}

bool Registry::deleteValue(const QString& name)
{
    auto lock = store_.lockLoaded();
    if (!canWrite() || !hasLiveKeyLocked() || !key_->removeValue(name))
        return false;
    changedLocked(false, keyPath_);
    return true;
}

QStringList Registry::getKeyNames() const
{
    auto lock = store_.lockLoaded();
    QStringList names;
    if (canRead() && hasLiveKeyLocked()) {
        for (const auto& key : key_->keys)
            names.append(key->name);
    }
    return names;
}

QStringList Registry::getValueNames() const
{
    auto lock = store_.lockLoaded();
    QStringList names;
    if (canRead() && hasLiveKeyLocked()) {
        for (const RegistryValue& value : key_->values)
            names.append(value.name);
    }
    return names;
}

RegistryValue Registry::requireValue(const QString& name, RegistryType type) const
{
    auto lock = store_.lockLoaded();
    // Missing read access, no live key and no such value all throw the same failedToGet.
    const RegistryValue* value = canRead() && hasLiveKeyLocked() ? key_->findValue(name) : nullptr;
    if (value == nullptr)
        throw failedToGet(name);
    if (value->type != type)
        throw invalidType(name);
    return *value;
}

int32_t Registry::readInt32(const QString& name) const
{
    // number holds the DWORD unsigned; its low 32 bits are read as signed, so a stored 4294967295
    // reads as -1.
    return int32_t(uint32_t(requireValue(name, RegistryType::Dword).number));
}

int64_t Registry::readInt64(const QString& name) const
{
    return int64_t(requireValue(name, RegistryType::Qword).number);
}

QByteArray Registry::readBinary(const QString& name) const
{
    return requireValue(name, RegistryType::Binary).bytes;
}

QStringList Registry::readMultiString(const QString& name) const
{
    return requireValue(name, RegistryType::MultiSz).strings;
}

QString Registry::readString(const QString& name) const
{
    // Unlike requireValue, a missing value or key gives "" here, and only missing read access
    // throws failedToGet.
    auto lock = store_.lockLoaded();
    if (!canRead())
        throw failedToGet(name);
    const RegistryValue* value = hasLiveKeyLocked() ? key_->findValue(name) : nullptr;
    if (value == nullptr)
        return {};
    // An ExpandSz text is returned as stored, without expansion.
    if (value->type != RegistryType::Sz && value->type != RegistryType::ExpandSz)
        throw invalidType(name);
    return value->text;
}

void Registry::write(RegistryValue value)
{
    auto lock = store_.lockLoaded();
    // The checks run under the lock, so the key cannot be deleted between them and setValue.
    if (!canWrite() || !hasLiveKeyLocked())
        throw failedToSet(value.name);
    key_->setValue(std::move(value));
    changedLocked(false, keyPath_);
}

void Registry::writeInt32(const QString& name, int32_t value)
{
    RegistryValue typed = typedValue(name, RegistryType::Dword);
    // Stored as its unsigned 32-bit pattern: -1 becomes 4294967295, which readInt32 turns back
    // into -1.
    typed.number = uint32_t(value);
    write(std::move(typed));
}

void Registry::writeInt64(const QString& name, int64_t value)
{
    RegistryValue typed = typedValue(name, RegistryType::Qword);
    typed.number = uint64_t(value);
    write(std::move(typed));
}

void Registry::writeString(const QString& name, const QString& value)
{
    RegistryValue typed = typedValue(name, RegistryType::Sz);
    typed.text = value;
    write(std::move(typed));
}

void Registry::writeBinary(const QString& name, const QByteArray& value)
{
    RegistryValue typed = typedValue(name, RegistryType::Binary);
    typed.bytes = value;
    write(std::move(typed));
}

void Registry::writeMultiString(const QString& name, const QStringList& value)
{
    RegistryValue typed = typedValue(name, RegistryType::MultiSz);
    typed.strings = value;
    write(std::move(typed));
}
