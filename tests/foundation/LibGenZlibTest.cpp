/*
 * Checks the zlib wrappers: compressing at levels 0 to 3 and decompressing back, rejecting empty,
 * foreign, cut or damaged streams with ExceptionEx, and a cap on the decompressed size. Samples
 * cross 1 MiB chunk edges, and every stream must carry the zlib header and Adler-32 trailer.
 */
#include "foundation/LibGenZlib.h"

#include "foundation/ExceptionEx.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The same seed always gives the same bytes, so a failure can be repeated.
QByteArray randomBytes(qsizetype size, unsigned seed)
{
    std::mt19937 generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes)
        b = char(generator() & 0xFF);
    return bytes;
}

TEST(LibGenZlib, RoundTripsAtEveryLevel)
{
    const QByteArray samples[] = {
        QByteArray(),
        QByteArray("v=13.0.4&os=Debian"),
        QByteArray(3 << 20, 'z'),              // several 1 MiB chunks
        randomBytes((1 << 20) + 17, 42),       // incompressible, across a chunk edge
        QByteArray("\x00\xff\x00\x80", 4),
    };
    // Every level must produce a full zlib stream, at least 6 bytes even for empty input, and
    // decompression must give back the input exactly.
    for (int32_t level = 0; level <= 3; ++level) {
        for (const QByteArray& sample : samples) {
            const QByteArray stream = ZCompressString(sample, level);
            ASSERT_GE(stream.size(), 6) << "zlib header and Adler-32 trailer";
            EXPECT_EQ(stream[0], char(0x78)) << "window bits 15";
            EXPECT_EQ(ZDecompressString(stream), sample) << "level " << level << ", " << sample.size() << " bytes";
        }
    }
    const QByteArray text(100000, 'a');
    // Level 0 stores the data, so its stream is larger than the input by the framing; level 3
    // shrinks 100000 repeated bytes to under 1000.
    EXPECT_GT(ZCompressString(text, 0).size(), text.size()) << "level 0 stores";
    EXPECT_LT(ZCompressString(text, 3).size(), 1000);
}

TEST(LibGenZlib, DamagedOrCutStreamsRaise)
{
    const QByteArray stream = ZCompressString(QByteArray(5000, 'q') + randomBytes(5000, 7), 2);
    QByteArray damaged = stream;
    // Flipping one byte in the middle breaks either the deflate data or the Adler-32 check.
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
    const QByteArray cases[] = {
        QByteArray(),
        QByteArray("not a zlib stream"),
        stream.left(stream.size() / 2),
        stream.left(stream.size() - 1),
        damaged,
    };
    for (const QByteArray& c : cases)
        EXPECT_THROW(ZDecompressString(c), ExceptionEx) << c.size() << " bytes";
}

TEST(LibGenZlib, OutputAboveTheCapRaises)
{
    // 8 MiB of zeros compress to under 64 KiB, so a small stream can expand far beyond its own
    // size.
    const QByteArray bomb = ZCompressString(QByteArray(8 << 20, '\0'), 3);
    ASSERT_LT(bomb.size(), 64 << 10);
    EXPECT_THROW(ZDecompressString(bomb, 4 << 20), ExceptionEx);
    // The cap is inclusive: output of exactly the cap passes and one byte over fails. A cap of 0
    // still allows an empty result.
    EXPECT_EQ(ZDecompressString(bomb, 8 << 20).size(), 8 << 20) << "exactly the cap is allowed";
    EXPECT_THROW(ZDecompressString(bomb, (8 << 20) - 1), ExceptionEx);
    EXPECT_EQ(ZDecompressString(ZCompressString(QByteArray(), 1), 0), QByteArray());
}

} // namespace
