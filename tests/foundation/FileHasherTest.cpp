/*
 * Tests the chunk walks of FileHasher and the hashers built on it. walk() records each span handed
 * to the step callback as an offset pair [begin, end), and a table of cases compares those spans
 * with the expected ones on sparse files. Further tests check that a start at the end returns the
 * start value, that cancelling stops after the current chunk, and that a file shortened during a
 * walk raises and closes the hasher.
 */
#include "foundation/Crc3264.h"
#include "foundation/FileHasher.h"
#include "foundation/Murmurhash3.h"
#include "foundation/Xxhash.h"

#include "foundation/HashTestFiles.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <xxhash.h>

#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using zt::test::patternBytes;
using zt::test::TempHome;
using zt::test::writeBytes;
using zt::test::writeSparse;

constexpr uint64_t KiB = 1024;
constexpr uint64_t MiB = 1024 * KiB;

using Spans = std::vector<std::pair<uint64_t, uint64_t>>;

struct WalkCase {
    const char* what;
    uint64_t fileSize;
    uint32_t chunk;
    uint32_t gap;
    uint64_t start;
    bool endAdjusted; // the chunk walk of MurmurHash3 and xxHash, else the CRC run
    Spans spans;
};

Spans walk(const QString& path, const WalkCase& c)
{
    FileHasher hasher;
    // Chunk length first, then the gap skipped between chunks.
    hasher.SetUp(c.chunk, c.gap);
    hasher.OpenForHashing(path, 0);
    Spans seen;
    const FileHasher::TChunkStep record = [&](uint64_t offset, const uint8_t*, uint64_t length) {
        seen.emplace_back(offset, offset + length);
    };
    // WalkChunks is the chunk walk of MurmurHash3 and xxHash; WalkRun is the CRC run.
    if (c.endAdjusted)
        hasher.WalkChunks(c.start, nullptr, record);
    else
        hasher.WalkRun(c.start, nullptr, record);
    return seen;
}

TEST(FileHasher, WalksCoverTheirSpansWithSixteenUnitWindows)
{
    // Second case: 30 MiB, chunk 1 MiB, gap 10 MiB, start 4096. The first span is cut at 1 MiB,
    // the next ones begin at 11 and 22 MiB, and the one after would start at 33 MiB, beyond the
    // end, so the last chunk is set back to 29–30 MiB.
    const WalkCase cases[] = {
        {"chunk 4096 on 10,000 bytes: the short last span follows the previous one", 10000, 4096, 0, 0, true,
         {{0, 4096}, {4096, 8192}, {8192, 10000}}},
        {"gaps, a window cut and the last chunk moved back to the end", 30 * MiB, MiB, 10 * MiB, 4096, true,
         {{4096, MiB}, {11 * MiB, 12 * MiB}, {22 * MiB, 23 * MiB}, {29 * MiB, 30 * MiB}}},
        // The span after a window cut starts one gap after the cut.
        {"small gap with window cuts", 3 * MiB, MiB, 1024, 0, true,
         {{0, MiB}, {MiB + 1024, 2 * MiB}, {2 * MiB + 1024, 3 * MiB}}},
        {"chunk larger than a tiny file", 100, 4096, 0, 0, true, {{0, 100}}},
        {"chunk larger than the file: only the first window", 3 * MiB, 4 * MiB, 0, 0, true, {{0, MiB}}},
        {"start at the end hashes nothing", 10000, 4096, 0, 10000, true, {}},
        {"CRC run by windows continues to the end", 3 * MiB + 5, 0, 0, 4096, false,
         {{4096, MiB}, {MiB, 2 * MiB}, {2 * MiB, 3 * MiB}, {3 * MiB, 3 * MiB + 5}}},
        {"CRC run with a gap never moves back", 3 * MiB, MiB, MiB, 0, false, {{0, MiB}, {2 * MiB, 3 * MiB}}},
    };
    TempHome home;
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = home.path() + "/walk.bin";
        writeSparse(path, c.fileSize, 4096);
        EXPECT_EQ(walk(path, c), c.spans);
    }
}

TEST(FileHasher, StartAtTheMappedSizeAnswersTheStartValueUnchanged)
{
    TempHome home;
    const QString path = home.path() + "/f.bin";
    writeBytes(path, patternBytes(5000));

    for (const bool crc32 : {true, false}) {
        TCrc3264 crc(0, 0, crc32);
        crc.Open(path, 4096);
        // Mapped from 4096 and asked to start there, so nothing is hashed.
        EXPECT_EQ(crc.Hash(4096, 0x1234567890ABCDEFULL, nullptr), 0x1234567890ABCDEFULL)
            << "CRC-32 keeps even the high half when nothing was hashed";
    }
    FileHasher murmur;
    Murmurhash3Init(murmur, 4096, 0);
    Murmurhash3OpenFile(murmur, path, 0);
    // 5000 is the file's whole length, so nothing is hashed.
    EXPECT_EQ(Murmurhash3HashFile(murmur, 5000, TMurmur128{7, 8}, nullptr), (TMurmur128{7, 8}));

    FileHasher xxh;
    XxhashInit(xxh, 4096, 0);
    XxhashOpenFile(xxh, path, 0);
    EXPECT_EQ(XxhashHashFile(xxh, 5000, true, 99, nullptr), 99u);
}

TEST(FileHasher, CancelStopsAfterTheCurrentChunk)
{
    TempHome home;
    const QString path = home.path() + "/f.bin";
    const QByteArray data = patternBytes(3 * 4096);
    writeBytes(path, data);

    TCancelFlag cancel{true};
    FileHasher xxh;
    XxhashInit(xxh, 4096, 0);
    XxhashOpenFile(xxh, path, 0);
    // The expected value is the XXH3 hash of the first 4096 bytes alone.
    EXPECT_EQ(XxhashHashFile(xxh, 0, false, 0, &cancel), XXH3_64bits(data.constData(), 4096))
        << "a flag set before the call still lets the first chunk run";

    // A flag set during the first step, whether the hasher's own bCancel or the caller's, stops
    // the walk after one of three chunks.
    for (const bool internal : {false, true}) {
        SCOPED_TRACE(internal ? "bCancel" : "external flag");
        FileHasher hasher;
        hasher.SetUp(4096, 0);
        hasher.OpenForHashing(path, 0);
        TCancelFlag flag{false};
        int steps = 0;
        hasher.WalkChunks(0, &flag, [&](uint64_t, const uint8_t*, uint64_t) {
            ++steps;
            (internal ? hasher.bCancel : flag).store(true);
        });
        EXPECT_EQ(steps, 1);
    }
}

TEST(FileHasher, FileShortenedWhileHashedRaises)
{
    TempHome home;
    const QString path = home.path() + "/shrinking.bin";
    writeBytes(path, patternBytes(4 * MiB));

    TCrc3264 crc(0, 0, true);
    crc.Open(path, 0);
    int steps = 0;
    try {
        crc.WalkRun(0, nullptr, [&](uint64_t, const uint8_t*, uint64_t) {
            if (++steps == 1) {
                // Cut during the first step, so the next chunk can no longer be mapped.
                ASSERT_EQ(::truncate(path.toUtf8().constData(), MiB + 10), 0);
            }
        });
        ADD_FAILURE() << "the walk ended normally";
    } catch (const ExceptionEx& e) {
        EXPECT_EQ(e.Message, QStringLiteral("MapViewOfFile failed!!"));
        // The exception carries the path of the file as its dump.
        EXPECT_EQ(e.Dump, path);
    }
    EXPECT_EQ(steps, 1);
    // After raising, the hasher is no longer open.
    EXPECT_FALSE(crc.bOpened());
}

} // namespace
