/*
 * Collects PCM audio in fixed-size heap blocks behind a RIFF/WAVE header kept as raw bytes, then
 * writes both out as one WAV file. The header is the only place the format is stored: SetFormat
 * writes the fmt fields, and the getters read them back little-endian, so BlockAlign and
 * FramesPerBlock come from it. AppendPcm fills the last block, adds new blocks as needed and
 * rewrites the size fields. WriteWavFile joins the header, the full blocks and the used part of
 * the last block. SetFormat must come first, because it clears the blocks, and with a zero
 * alignment nothing is stored.
 */
#include "decode/AVcodecAudio.h"

#include "platform/FileReplace.h"

#include <QByteArray>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

void Put16(std::array<uint8_t, sWavBuffer::kHeaderSize>& header, size_t offset, uint16_t value)
{
    header[offset] = uint8_t(value);
    header[offset + 1] = uint8_t(value >> 8);
}

// Little-endian, as RIFF fields are: 0x12345678 is written as 78 56 34 12.
void Put32(std::array<uint8_t, sWavBuffer::kHeaderSize>& header, size_t offset, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        header[offset + i] = uint8_t(value >> (8 * i));
}

uint16_t Get16(const std::array<uint8_t, sWavBuffer::kHeaderSize>& header, size_t offset)
{
    return uint16_t(header[offset] | header[offset + 1] << 8);
}

uint32_t Get32(const std::array<uint8_t, sWavBuffer::kHeaderSize>& header, size_t offset)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value |= uint32_t(header[offset + i]) << (8 * i);
    return value;
}

void PutText(std::array<uint8_t, sWavBuffer::kHeaderSize>& header, size_t offset, const char* text)
{
    std::memcpy(header.data() + offset, text, 4);
}

// The data chunk size goes at 40, and the RIFF size at 4 is that plus 36, the header bytes after
// the first eight; 100 stereo 16-bit frames give 400 and 436.
void SetDataSize(sWavBuffer& buffer)
{
    const uint32_t dataSize = buffer.TotalFrames * buffer.BlockAlign();
    Put32(buffer.Header, 40, dataSize);
    Put32(buffer.Header, 4, dataSize + 36);
}

} // namespace

sWavBuffer::sWavBuffer()
{
    PutText(Header, 0, "RIFF");
    PutText(Header, 8, "WAVE");
    PutText(Header, 12, "fmt ");
    Put32(Header, 16, 16);
    PutText(Header, 36, "data");
    SetDataSize(*this);
}

uint16_t sWavBuffer::AudioFormat() const { return Get16(Header, 20); }
uint16_t sWavBuffer::ChannelCount() const { return Get16(Header, 22); }
uint32_t sWavBuffer::SampleRate() const { return Get32(Header, 24); }
uint16_t sWavBuffer::BlockAlign() const { return Get16(Header, 32); }
uint16_t sWavBuffer::BitsPerSample() const { return Get16(Header, 34); }

// Counts whole frames only, so a tail of BlockSize smaller than one frame stays unused; gives 0
// until a format is set.
int32_t sWavBuffer::FramesPerBlock() const
{
    const uint16_t align = BlockAlign();
    return align == 0 ? 0 : BlockSize / align;
}

void sWavBuffer::SetFormat(uint16_t channels, uint32_t sampleRate, uint16_t bitsPerSample)
{
    // Bytes per frame: 2 channels of 16 bits give 4, so 44100 Hz writes a byte rate of 176400.
    const uint16_t align = uint16_t(channels * bitsPerSample / 8);
    Put16(Header, 20, 1);
    Put16(Header, 22, channels);
    Put32(Header, 24, sampleRate);
    Put32(Header, 28, sampleRate * align);
    Put16(Header, 32, align);
    Put16(Header, 34, bitsPerSample);
    Blocks.clear();
    TotalFrames = 0;
    // Marks the last block as full, so the first append allocates a fresh block.
    FramesInLastBlock = FramesPerBlock();
    SetDataSize(*this);
}

// Returns how many of `count` frames were kept: fewer when a block cannot be allocated, none when
// the format gives no frames per block.
uint32_t AppendPcm(sWavBuffer& buffer, const uint8_t* frames, uint32_t count)
{
    const int32_t capacity = buffer.FramesPerBlock();
    const size_t align = buffer.BlockAlign();
    uint32_t stored = 0;
    while (capacity > 0 && stored < count) {
        if (buffer.FramesInLastBlock >= capacity) {
            std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size_t(buffer.BlockSize)]);
            if (!block)
                break;
            buffer.Blocks.push_back(std::move(block));
            buffer.FramesInLastBlock = 0;
        }
        // With capacity 1024, 1000 frames already in the last block and 50 to store, 24 go here
        // and the next pass allocates a block for the other 26.
        const uint32_t take = std::min<uint32_t>(count - stored, uint32_t(capacity - buffer.FramesInLastBlock));
        std::memcpy(buffer.Blocks.back().get() + size_t(buffer.FramesInLastBlock) * align,
                    frames + size_t(stored) * align, size_t(take) * align);
        buffer.FramesInLastBlock += int32_t(take);
        buffer.TotalFrames += take;
        stored += take;
    }
    // The header sizes follow TotalFrames even when only part of the input was stored.
    SetDataSize(buffer);
    return stored;
}

bool WriteWavFile(const sWavBuffer& buffer, const QString& path)
{
    const size_t align = buffer.BlockAlign();
    const size_t full = size_t(buffer.FramesPerBlock()) * align;
    QByteArray bytes;
    bytes.reserve(qsizetype(sWavBuffer::kHeaderSize + size_t(buffer.TotalFrames) * align));
    bytes.append(reinterpret_cast<const char*>(buffer.Header.data()), qsizetype(buffer.Header.size()));
    for (size_t i = 0; i < buffer.Blocks.size(); ++i) {
        const bool last = i + 1 == buffer.Blocks.size();
        const size_t size = last ? size_t(buffer.FramesInLastBlock) * align : full;
        bytes.append(reinterpret_cast<const char*>(buffer.Blocks[i].get()), qsizetype(size));
    }
    // The player's own file: a failed write must not leave a short WAV that
    // would play as if it were whole.
    return platform::replaceFileContents(path, bytes.constData(), size_t(bytes.size())) != 0;
}
