#include "foundation/CharCryptBuffers.h"

#include "foundation/ExceptionEx.h"
#include "foundation/MemoryMappedFile.h"
#include "platform/FileReplace.h"
#include "platform/WinErrors.h"

#include <cstring>
#include <limits>
#include <new>

namespace {

void xorBytes(sByteBuffer& buffer, const uint8_t* key, int32_t keyLength)
{
    if (key == nullptr || keyLength <= 0)
        return;
    int32_t position = 0;
    for (int32_t i = 0; i < buffer.size; ++i) {
        buffer.data[i] ^= key[position];
        if (++position == keyLength)
            position = 0;
    }
}

} // namespace

void sByteBuffer::Clear()
{
    delete[] data;
    data = nullptr;
    size = 0;
}

int32_t ReadFileToBuffer(sByteBuffer& buffer, const QString& path)
{
    int32_t result = 1;
    try {
        TMemoryMappedFile reader;
        reader.Open(path, TMappedAccess::ReadOnly, 0, 0);
        if (reader.FileSize() > std::numeric_limits<int32_t>::max())
            return 1;
        const TMappedWindow window = reader.Map(0);
        if (window.pData == nullptr || window.Available != reader.MapSize())
            return 1;
        buffer.Clear();
        auto* block = new (std::nothrow) uint8_t[window.Available];
        if (block != nullptr) {
            std::memcpy(block, window.pData, window.Available);
            buffer.data = block;
            buffer.size = int32_t(window.Available);
            result = 0;
        }
        reader.Close();
    } catch (const ExceptionEx&) {
        // Missing, empty or unreadable: the caller only needs the result.
    }
    return result;
}

int32_t WriteBufferToFile(const sByteBuffer& buffer, const QString& path)
{
    const uint32_t error = platform::replaceFileContents(path, buffer.data, size_t(buffer.size));
    return error == platform::kErrorSuccess ? 0 : 1;
}

void XorBuffer(sByteBuffer& buffer, const QByteArray& key)
{
    xorBytes(buffer, reinterpret_cast<const uint8_t*>(key.constData()), int32_t(key.size()));
}

int32_t XorFileWithKeyBytes(sByteBuffer& buffer, const QString& path, const uint8_t* key, int32_t keyLength)
{
    int32_t result = 1;
    if (ReadFileToBuffer(buffer, path) == 0) {
        xorBytes(buffer, key, keyLength);
        result = WriteBufferToFile(buffer, path);
        buffer.Clear();
    }
    return result;
}

int32_t XorFileWithKey(sByteBuffer& buffer, const QString& path, const QByteArray& key)
{
    return XorFileWithKeyBytes(buffer, path, reinterpret_cast<const uint8_t*>(key.constData()),
                               int32_t(key.size()));
}
