#pragma once

#include "platform/RegistryError.h"
#include "platform/RegistryStore.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// One registry operation on the current user's tree: open a key by its full
// path from the root ("Software\Zentrovo\Crash"), read or write its values,
// close it. Names compare without case and keep their spelling. Changes are
// saved when the key is closed (by closeKey, by opening another key or by the
// destructor), at once under a write-through key.
//
// All calls are safe from any thread, also on one shared object.
class Registry {
public:
    // Reads need Read, value writes and deletions need Write. Opening (with
    // creation) and deleting keys work with either.
    enum class Access { Read = 1, Write = 2, All = 3 };

    explicit Registry(Access access, platform::RegistryStore& store = platform::RegistryStore::global());
    // Closes the key; a save that fails here is a warning, not an exception.
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // Closes the current key, then opens `path`. Without `create` a missing
    // key answers false and leaves no current key; with it, missing keys on
    // the way are made. Never throws.
    bool openKey(const QString& path, bool create);
    // Throws RegistryError when the changes made through this object cannot
    // be saved: once for a settings folder that takes no file, after which
    // the store keeps every change in memory (RegistryStore::saveFailure).
    void closeKey();
    bool hasCurrentKey() const;

    bool keyExists(const QString& path) const;
    bool valueExists(const QString& name) const;

    // With everything below it. False when there was no such key.
    bool deleteKey(const QString& path);
    // False when there is no such value, no current key or no write access.
    bool deleteValue(const QString& name);

    // In the order they were added.
    QStringList getKeyNames() const;
    QStringList getValueNames() const;

    // Throw RegistryError, naming the value, when it is missing, of another
    // type, or when there is no current key.
    int32_t readInt32(const QString& name) const; // REG_DWORD, its 32 bits as signed
    int64_t readInt64(const QString& name) const; // REG_QWORD
    QByteArray readBinary(const QString& name) const;
    QStringList readMultiString(const QString& name) const;
    // REG_SZ or REG_EXPAND_SZ (never expanded). "" when the value or the key
    // is missing; throws only for a value of another type.
    QString readString(const QString& name) const;

    // Throw RegistryError when there is no current key or no write access.
    // Under a write-through key the value is saved before the call returns;
    // a save that fails is told by the store, not thrown.
    void writeInt32(const QString& name, int32_t value);
    void writeInt64(const QString& name, int64_t value);
    void writeString(const QString& name, const QString& value);
    void writeBinary(const QString& name, const QByteArray& value);
    void writeMultiString(const QString& name, const QStringList& value);

private:
    bool canRead() const;
    bool canWrite() const;
    bool hasLiveKeyLocked() const;
    platform::RegistryValue requireValue(const QString& name, platform::RegistryType type) const;
    void write(platform::RegistryValue value);
    void changedLocked(bool deletion, const QStringList& keyPath);
    void closeLocked();
    void closeQuietlyLocked();

    platform::RegistryStore& store_;
    const Access access_;
    std::shared_ptr<platform::RegistryKey> key_;
    QStringList keyPath_;
    bool changed_ = false;
};
