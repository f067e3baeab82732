#include "foundation/ContentHash.h"
#include "foundation/Crc3264.h"
#include "foundation/Murmurhash3.h"
#include "foundation/Xxhash.h"

#include "foundation/HashTestFiles.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <xxhash.h>
#include <zlib.h>

#include <cstring>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

namespace {

using zt::test::patternBytes;
using zt::test::readSpan;
using zt::test::TempHome;
using zt::test::writeBytes;
using zt::test::writeSparse;

constexpr uint64_t MiB = 1024 * 1024;

const uint8_t* bytes(const QByteArray& data)
{
    return reinterpret_cast<const uint8_t*>(data.constData());
}

// Bit by bit, straight from the reflected Jones polynomial.
uint64_t crc64Reference(uint64_t crc, const QByteArray& data)
{
    for (const char c : data) {
        crc ^= uint8_t(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0x95AC9329AC4BC9B5ULL : crc >> 1;
    }
    return crc;
}

TEST(ContentHash, PublishedCheckValues)
{
    const QByteArray digits("123456789");
    EXPECT_EQ(Crc32Update(0, bytes(digits), 9), 0xCBF43926u);
    EXPECT_EQ(Crc64Update(0, bytes(digits), 9), 0xE9C6D914C4B8D9CAULL);

    // SMHasher's verification of MurmurHash3_x64_128: keys {}, {0}, {0,1}, ...
    // hashed with seed 256 - length, the 256 results hashed with seed 0.
    uint8_t key[256];
    uint8_t results[256 * 16];
    for (int i = 0; i < 256; ++i) {
        key[i] = uint8_t(i);
        const TMurmur128 h = Murmurhash3Block(key, i, uint32_t(256 - i));
        std::memcpy(results + i * 16, &h.h1, 8);
        std::memcpy(results + i * 16 + 8, &h.h2, 8);
    }
    EXPECT_EQ(uint32_t(Murmurhash3Block(results, sizeof results, 0).h1), 0x6384BA69u);
    EXPECT_EQ(Murmurhash3Block(nullptr, 0, 0), (TMurmur128{0, 0}));

    TempHome home;
    const QString path = home.path() + "/digits";
    writeBytes(path, digits);
    FileHasher hasher;
    XxhashInit(hasher, 0, 0);
    XxhashOpenFile(hasher, path, 0);
    EXPECT_EQ(XxhashHashFile(hasher, 0, false, 0, nullptr), 0x72DCB18B67A17DFFULL) << "XXH3-64 of one chunk";
}

TEST(ContentHash, CrcStepsContinueAcrossAnySplit)
{
    const QByteArray data = patternBytes(300, 7);
    for (const int split : {0, 1, 7, 8, 9, 64, 123, 299, 300}) {
        SCOPED_TRACE(split);
        const QByteArray a = data.left(split);
        const QByteArray b = data.mid(split);
        EXPECT_EQ(Crc64Update(Crc64Update(0, bytes(a), size_t(a.size())), bytes(b), size_t(b.size())),
                  crc64Reference(0, data));
        EXPECT_EQ(Crc32Update(Crc32Update(0, bytes(a), size_t(a.size())), bytes(b), size_t(b.size())),
                  Crc32Update(0, bytes(data), size_t(data.size())));
    }
}

enum Algo { kCrc32 = 1, kCrc64 = 2, kMurmur3 = 3, kXxh3 = 4 };

using Spans = std::vector<std::pair<uint64_t, uint64_t>>;

// The value the hashes must give over the listed spans of the file.
uint64_t expectedOver(const QString& path, int algo, uint64_t start, bool continuing, const Spans& spans)
{
    uint64_t value = start;
    TMurmur128 running{start, 0};
    bool first = true;
    for (const auto& [from, to] : spans) {
        const QByteArray span = readSpan(path, from, to);
        switch (algo) {
        case kCrc32:
            value = Crc32Update(value, bytes(span), size_t(span.size()));
            break;
        case kCrc64:
            value = crc64Reference(value, span);
            break;
        case kMurmur3: {
            const TMurmur128 h = Murmurhash3Block(bytes(span), int32_t(span.size()), 0);
            const uint64_t words[4] = {running.h1, running.h2, h.h1, h.h2};
            running = Murmurhash3Block(reinterpret_cast<const uint8_t*>(words), 32, 0);
            value = running.h1;
            break;
        }
        default:
            value = first && !continuing ? XXH3_64bits(span.constData(), size_t(span.size()))
                                         : XxhashFold(value, XXH3_64bits(span.constData(), size_t(span.size())));
        }
        first = false;
    }
    return value;
}

// [from, to) in steps of `chunk`; the whole of it for the CRCs, which walk by windows.
Spans consecutiveSpans(int algo, uint64_t from, uint64_t to, uint64_t chunk)
{
    Spans spans;
    if (algo == kCrc32 || algo == kCrc64)
        chunk = to;
    for (uint64_t at = from; at < to; at += chunk)
        spans.emplace_back(at, std::min(at + chunk, to));
    return spans;
}

TEST(ContentHash, FirstBlockWholeAndSampledCoverTheirBytes)
{
    TempHome home;
    for (const int algo : {kCrc32, kCrc64, kMurmur3, kXxh3}) {
        THashSettings settings;
        settings.HashAlgo = algo;
        for (const uint64_t size : {0, 1, 4095, 4096, 4097, 10000}) {
            SCOPED_TRACE(testing::Message() << "algo " << algo << " size " << size);
            const QString path = home.path() + "/f" + QString::number(size);
            writeBytes(path, patternBytes(qsizetype(size), size));

            const std::optional<uint64_t> first = HashFirstBlock(path, size, settings, nullptr);
            const std::optional<uint64_t> whole = HashWholeFile(path, size, first, settings, nullptr);
            const std::optional<uint64_t> fromStart = HashWholeFile(path, size, std::nullopt, settings, nullptr);
            const std::optional<uint64_t> sampled = HashSampled(path, size, first.value_or(0), settings, nullptr);
            ASSERT_TRUE(first && whole && fromStart && sampled);
            if (size == 0) {
                EXPECT_EQ(*first | *whole | *fromStart | *sampled, 0u);
                continue;
            }
            const uint64_t head = std::min<uint64_t>(size, 4096);
            EXPECT_EQ(*first, expectedOver(path, algo, 0, false, {{0, head}}));
            EXPECT_EQ(*whole, expectedOver(path, algo, *first, true, consecutiveSpans(algo, 4096, size, 4096)));
            EXPECT_EQ(*fromStart, expectedOver(path, algo, 0, false, consecutiveSpans(algo, 0, size, 4096)));
            EXPECT_EQ(*sampled, expectedOver(path, algo, *first, true, consecutiveSpans(algo, 4096, size, MiB)));
            if (algo == kCrc32 || algo == kCrc64) {
                EXPECT_EQ(*whole, *fromStart) << "continuing from the first block is the whole file's CRC";
            }
        }
    }
    EXPECT_EQ(HashFirstBlock(home.path() + "/missing", 0, THashSettings{}, nullptr), 0u)
        << "an empty file is never opened";
    EXPECT_THROW(HashFirstBlock(home.path() + "/missing", 1, THashSettings{}, nullptr), ExceptionEx);
}

TEST(ContentHash, SampledHashSkipsTheRampGapOnLargeFiles)
{
    struct Case {
        uint64_t size;
        Spans spans;
    };
    std::vector<Case> cases;
    // Between the ramp points: a gap of 11,454,464 bytes; chunks that start
    // inside a 64 KiB unit are cut at their window's end.
    cases.push_back({60 * MiB,
                     {{4096, MiB},
                      {12503040, 13500416},
                      {24954880, 25952256},
                      {37406720, 38404096},
                      {49858560, 50855936},
                      {59 * MiB, 60 * MiB}}});
    // Past the second point: a 100 MiB gap, the last chunk moved back to the end.
    Case large{1024 * MiB + 65536, {{4096, MiB}}};
    for (uint64_t k = 1; k <= 10; ++k)
        large.spans.emplace_back(k * 101 * MiB, k * 101 * MiB + MiB);
    large.spans.emplace_back(1023 * MiB + 65536, 1024 * MiB + 65536);
    cases.push_back(large);

    TempHome home;
    const THashSettings settings; // the defaults: xxHash, 1 MiB chunks, 50 MiB -> 10 MiB, 1 GiB -> 100 MiB
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const QString path = home.path() + "/sparse.bin";
        writeSparse(path, c.size, 256 * 1024);
        const uint64_t first = *HashFirstBlock(path, c.size, settings, nullptr);
        EXPECT_EQ(HashSampled(path, c.size, first, settings, nullptr), expectedOver(path, kXxh3, first, true, c.spans));
        ASSERT_EQ(::unlink(path.toUtf8().constData()), 0);
    }
}

TEST(ContentHash, GapRampClampsAndNeverDivides)
{
    const THashSettings defaults;
    THashSettings equal = defaults;
    equal.BlockGapP1x = equal.BlockGapP0x;
    THashSettings swapped = defaults;
    std::swap(swapped.BlockGapP0x, swapped.BlockGapP1x);
    THashSettings negative = defaults;
    negative.BlockGapP0y = -2000000000;
    negative.BlockGapP1y = -1;
    THashSettings steep = defaults;
    steep.BlockGapP1y = 2147483647;
    // Read as an unsigned size, a negative first point lies beyond every file.
    THashSettings negativeFirst = defaults;
    negativeFirst.BlockGapP0x = -1;
    THashSettings farNegativeFirst = defaults;
    farNegativeFirst.BlockGapP0x = std::numeric_limits<int32_t>::min();

    struct Case {
        const char* what;
        const THashSettings& settings;
        uint64_t size;
        uint32_t gap;
    };
    const Case cases[] = {
        {"empty", defaults, 0, 0},
        {"at the first point", defaults, 50 * MiB, 0},
        {"one byte past the first point", defaults, 50 * MiB + 1, 10485760},
        {"three bytes past the first point", defaults, 50 * MiB + 3, 10485760},
        {"one unit past the first point", defaults, 50 * MiB + 1024, 10485760},
        {"just past the first point", defaults, 50 * MiB + 65536, 10490880},
        {"between the points", defaults, 60 * MiB, 11454464},
        {"halfway, a multiple of 1024", defaults, 512 * MiB, 55248896},
        {"at the second point", defaults, 1024 * MiB, 104857600},
        {"far past it", defaults, 1ULL << 40, 104857600},
        {"equal points: below", equal, 10 * MiB, 0},
        {"equal points: past them", equal, 60 * MiB, 104857600},
        {"swapped points: up to the first", swapped, 600 * MiB, 0},
        {"swapped points: past the first", swapped, 2048 * MiB, 104857600},
        {"negative gaps clamp to 0", negative, 600 * MiB, 0},
        {"largest gap", steep, 1ULL << 40, 2147483647u / 1024 * 1024},
        {"negative first point: small file", negativeFirst, MiB, 0},
        {"negative first point: between the points", negativeFirst, 600 * MiB, 0},
        {"negative first point: past the second", negativeFirst, 1ULL << 40, 0},
        {"most negative first point", farNegativeFirst, 2048 * MiB, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SampledHashGap(c.size, c.settings), c.gap) << c.what;
}

TEST(ContentHash, CancelledHashesAnswerNothing)
{
    TempHome home;
    const QString path = home.path() + "/f.bin";
    writeBytes(path, patternBytes(3 * 4096));
    TCancelFlag cancel{true};
    for (const int algo : {kCrc32, kCrc64, kMurmur3, kXxh3}) {
        THashSettings settings;
        settings.HashAlgo = algo;
        EXPECT_EQ(HashFirstBlock(path, 3 * 4096, settings, &cancel), std::nullopt);
        EXPECT_EQ(HashWholeFile(path, 3 * 4096, 1, settings, &cancel), std::nullopt);
        EXPECT_EQ(HashSampled(path, 3 * 4096, 1, settings, &cancel), std::nullopt);
    }
}

// Runs a reference tool and answers its output lines, or fails the test.
QStringList runTool(const QString& program, const QStringList& arguments)
{
    const QString found = QStandardPaths::findExecutable(program);
    EXPECT_FALSE(found.isEmpty()) << program.toStdString() << " is missing (scripts/install-deps.sh installs it)";
    if (found.isEmpty())
        return {};
    QProcess process;
    process.start(found, arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

TEST(ContentHash, AgreesWithPythonZlibAndXxhsum)
{
    TempHome home;
    const uint64_t sizes[] = {1, 4095, 4096, 4097, 1048576, 1048579};
    QStringList files;
    QStringList heads;
    for (const uint64_t size : sizes) {
        const QByteArray data = patternBytes(qsizetype(size), size + 11);
        files << home.path() + "/gen" + QString::number(size);
        heads << files.back() + ".head";
        writeBytes(files.back(), data);
        writeBytes(heads.back(), data.left(4096));
    }
    const QStringList crcs = runTool(
        "python3", QStringList{"-c", "import sys, zlib\n"
                                     "for name in sys.argv[1:]: print(zlib.crc32(open(name, 'rb').read()))"}
                       + files);
    // xxhsum prints "XXH3 (name) = <hex>" per file, in order.
    const QStringList sums = runTool("xxhsum", QStringList{"-H3"} + files + heads);
    ASSERT_EQ(crcs.size(), files.size());
    ASSERT_EQ(sums.size(), files.size() + heads.size());

    THashSettings crc32;
    crc32.HashAlgo = kCrc32;
    const THashSettings xxh3;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const uint64_t size = sizes[i];
        SCOPED_TRACE(size);
        const std::optional<uint64_t> first = HashFirstBlock(files[i], size, crc32, nullptr);
        EXPECT_EQ(HashWholeFile(files[i], size, first, crc32, nullptr), crcs[i].toULongLong());

        // The first block is one chunk: XXH3-64 of the file's first 4096 bytes.
        const uint64_t headSum = sums[files.size() + i].section(' ', -1).toULongLong(nullptr, 16);
        EXPECT_EQ(HashFirstBlock(files[i], size, xxh3, nullptr), headSum);
        if (size <= MiB) {
            FileHasher hasher;
            XxhashInit(hasher, 0, 0);
            XxhashOpenFile(hasher, files[i], 0);
            EXPECT_EQ(XxhashHashFile(hasher, 0, false, 0, nullptr), sums[i].section(' ', -1).toULongLong(nullptr, 16))
                << "a file within one window is one chunk";
        }
    }
}

} // namespace
