#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

// Whole files moved through memory: theme pictures kept XOR-protected on
// disk, and package files unmasked in place.

// A block of bytes read whole from a file. It frees its block itself; Clear
// frees it early.
struct sByteBuffer {
    uint8_t* data = nullptr; // owned; null when empty
    int32_t size = 0;        // 0 when empty

    sByteBuffer() = default;
    ~sByteBuffer() { Clear(); }
    sByteBuffer(const sByteBuffer&) = delete;
    sByteBuffer& operator=(const sByteBuffer&) = delete;

    void Clear();
};

// 0 when the whole file is in the buffer, 1 on failure: the file is missing,
// empty or unreadable, larger than the reader's one window (kMaxViewSize) or
// than a buffer's 2 GiB - 1, or memory runs out (the buffer is then empty).
// Other failures leave the buffer as it was. The file is only read.
int32_t ReadFileToBuffer(sByteBuffer& buffer, const QString& path);

// 0 when the file holds the buffer's bytes, 1 when it could not be written.
// The file is created or replaced in one step: a failed write leaves any
// earlier file whole.
int32_t WriteBufferToFile(const sByteBuffer& buffer, const QString& path);

// Combines the bytes in place with the key repeated; the same key twice
// restores them. An empty key changes nothing.
void XorBuffer(sByteBuffer& buffer, const QByteArray& key);

// Reads the file, combines it with the key and writes it back: 0 on success,
// 1 on failure, when the file keeps its old bytes. The buffer is empty
// afterwards.
int32_t XorFileWithKey(sByteBuffer& buffer, const QString& path, const QByteArray& key);
int32_t XorFileWithKeyBytes(sByteBuffer& buffer, const QString& path, const uint8_t* key, int32_t keyLength);
