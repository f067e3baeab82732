/*
 * Compresses and decompresses whole zlib streams in memory in 1 MiB steps, raising ExceptionEx
 * with zlib's message and code on failure. Each call sets up its own stream, and a guard ends it
 * on every exit. Compression feeds the input in chunks and finishes on the last one. Decompression
 * feeds input as zlib uses it up and stops at a size cap.
 */
#include "foundation/LibGenZlib.h"

#include "foundation/ExceptionEx.h"
#include "foundation/Logs.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>

namespace {

constexpr qsizetype kChunk = 1 << 20;

[[noreturn]] void raise(int line, const char* function, const QString& message, int code)
{
    throw ExceptionEx(QStringLiteral("LibGen"), line, QString::fromLatin1(function), message, LOG_ERROR, QString(),
                      code);
}

QString zlibMessage(const z_stream& z, int code)
{
    return QString::fromLatin1(z.msg ? z.msg : zError(code));
}

// Level 2, and any value other than 0, 1 or 3, takes zlib's default.
int zlibLevel(int32_t level)
{
    switch (level) {
    case 0:
        return Z_NO_COMPRESSION;
    case 1:
        return Z_BEST_SPEED;
    case 3:
        return Z_BEST_COMPRESSION;
    default:
        return Z_DEFAULT_COMPRESSION;
    }
}

// Frees the stream on every way out, the raising ones included.
struct DeflateGuard {
    z_stream& z;
    ~DeflateGuard() { deflateEnd(&z); }
};

struct InflateGuard {
    z_stream& z;
    ~InflateGuard() { inflateEnd(&z); }
};

} // namespace

QByteArray ZCompressString(const QByteArray& bytes, int32_t level)
{
    z_stream z{};
    // Window bits 15 select the zlib wrapper (header and Adler-32 trailer) rather than raw deflate
    // or gzip.
    int code = deflateInit2(&z, zlibLevel(level), Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    if (code != Z_OK)
        raise(__LINE__, __func__, zlibMessage(z, code), code);
    DeflateGuard guard{z};

    QByteArray out;
    const auto* next = reinterpret_cast<const Bytef*>(bytes.constData());
    qsizetype left = bytes.size();
    // An empty input still runs the loop once, so Z_FINISH is issued and an empty stream is still
    // written.
    do {
        const qsizetype take = std::min(left, kChunk);
        z.next_in = const_cast<Bytef*>(next);
        z.avail_in = uInt(take);
        next += take;
        left -= take;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // Each pass appends a chunk of room and shrinks it back to what deflate wrote; a
        // completely filled chunk means deflate may hold more, so the pass repeats.
        do {
            const qsizetype before = out.size();
            out.resize(before + kChunk);
            z.next_out = reinterpret_cast<Bytef*>(out.data() + before);
            z.avail_out = uInt(kChunk);
            code = deflate(&z, flush);
            if (code == Z_STREAM_ERROR)
                raise(__LINE__, __func__, zlibMessage(z, code), code);
            out.resize(before + kChunk - qsizetype(z.avail_out));
        } while (z.avail_out == 0);
    } while (left > 0);
    // After the Z_FINISH passes, deflate must report Z_STREAM_END; anything else means the stream
    // was not completed.
    if (code != Z_STREAM_END)
        raise(__LINE__, __func__, zlibMessage(z, code), code);
    return out;
}

QByteArray ZDecompressString(const QByteArray& stream, int64_t cap)
{
    z_stream z{};
    int code = inflateInit2(&z, 15);
    if (code != Z_OK)
        raise(__LINE__, __func__, zlibMessage(z, code), code);
    InflateGuard guard{z};

    // Clamping keeps cap + 1 from overflowing and treats a negative cap as 0.
    cap = std::clamp<int64_t>(cap, 0, INT64_MAX - 1);
    QByteArray out;
    const auto* next = reinterpret_cast<const Bytef*>(stream.constData());
    qsizetype left = stream.size();
    code = Z_OK;
    while (code != Z_STREAM_END) {
        // New input is fed only once zlib has taken the whole previous chunk.
        if (z.avail_in == 0) {
            if (left == 0)
                raise(__LINE__, __func__, QStringLiteral("Compressed data ends before the end of its stream"),
                      Z_BUF_ERROR);
            const qsizetype take = std::min(left, kChunk);
            z.next_in = const_cast<Bytef*>(next);
            z.avail_in = uInt(take);
            next += take;
            left -= take;
        }
        const qsizetype before = out.size();
        // Never grow past the cap plus one byte: that byte tells an output of
        // exactly `cap` bytes from a larger one.
        const qsizetype room = qsizetype(std::min<int64_t>(kChunk, cap + 1 - before));
        out.resize(before + room);
        z.next_out = reinterpret_cast<Bytef*>(out.data() + before);
        z.avail_out = uInt(room);
        code = inflate(&z, Z_NO_FLUSH);
        out.resize(before + room - qsizetype(z.avail_out));
        // Z_BUF_ERROR is not raised here: it only means no progress this pass, and the next pass
        // feeds more input or raises when none is left.
        if (code == Z_NEED_DICT || code == Z_DATA_ERROR || code == Z_MEM_ERROR || code == Z_STREAM_ERROR)
            raise(__LINE__, __func__, zlibMessage(z, code), code);
        // Output of cap + 1 bytes proves the data is larger than cap: with cap 10, an 11th byte
        // raises, while exactly 10 bytes at Z_STREAM_END pass.
        if (out.size() > cap)
            raise(__LINE__, __func__, QStringLiteral("Decompressed data exceeds %1 bytes").arg(cap), Z_BUF_ERROR);
    }
    return out;
}
