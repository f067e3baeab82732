#include "support/MutationDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define ZT_HAVE_SANITIZER_CALLBACK 1
#endif

namespace zt::test {

namespace {

// splitmix64: a small generator whose sequence is fixed by its seed on every
// platform and standard library.
struct Random {
    uint64_t state;
    uint64_t next()
    {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    size_t below(size_t n) { return n == 0 ? 0 : size_t(next() % n); }
};

void writeValue(QByteArray& bytes, size_t at, uint32_t value, int width, bool bigEndian)
{
    for (int i = 0; i < width && at + size_t(i) < size_t(bytes.size()); ++i) {
        const int shift = bigEndian ? 8 * (width - 1 - i) : 8 * i;
        bytes[qsizetype(at) + i] = char(uint8_t(value >> shift));
    }
}

// What is being parsed, for the crash report: plain memory written before
// each mutant, read by a signal handler.
char gCurrent[512] = "";

void reportCurrent()
{
    if (gCurrent[0] != '\0') {
        const ssize_t ignored = ::write(2, gCurrent, std::strlen(gCurrent));
        (void)ignored;
    }
}

extern "C" void onFatalSignal(int signal)
{
    reportCurrent();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void installCrashReport()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
#ifdef ZT_HAVE_SANITIZER_CALLBACK
    __sanitizer_set_death_callback(reportCurrent);
#endif
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(signal, onFatalSignal);
}

const char* kindName(MutationKind kind)
{
    switch (kind) {
    case MutationKind::BitFlips:
        return "bit flips";
    case MutationKind::Truncation:
        return "truncation";
    case MutationKind::LengthField:
        return "length field";
    case MutationKind::Splice:
        return "splice";
    }
    return "";
}

} // namespace

QByteArray Mutate(const QByteArray& original, uint64_t seed, MutationKind* kindOut)
{
    Random random {seed};
    QByteArray bytes = original;
    const auto kind = MutationKind(random.below(4));
    if (kindOut != nullptr)
        *kindOut = kind;
    const size_t size = size_t(bytes.size());
    if (size == 0)
        return bytes;
    switch (kind) {
    case MutationKind::BitFlips: {
        const size_t flips = 1 + random.below(8);
        for (size_t i = 0; i < flips; ++i) {
            const size_t at = random.below(size);
            bytes[qsizetype(at)] = char(uint8_t(bytes[qsizetype(at)]) ^ uint8_t(1u << random.below(8)));
        }
        break;
    }
    case MutationKind::Truncation:
        bytes.truncate(qsizetype(random.below(size)));
        break;
    case MutationKind::LengthField: {
        static constexpr uint32_t kEdges[] = {0, 1, 2, 0x7F, 0x80, 0xFF, 0x100, 0x7FFF, 0x8000, 0xFFFF,
                                              0x10000, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF};
        const int width = random.below(2) == 0 ? 2 : 4;
        const bool bigEndian = random.below(2) == 0;
        const size_t at = random.below(size);
        uint32_t value = kEdges[random.below(std::size(kEdges))];
        if (random.below(3) == 0) { // near the value already there
            uint32_t old = 0;
            for (int i = 0; i < width && at + size_t(i) < size; ++i) {
                const int shift = bigEndian ? 8 * (width - 1 - i) : 8 * i;
                old |= uint32_t(uint8_t(bytes[qsizetype(at) + i])) << shift;
            }
            value = old + uint32_t(random.below(17)) - 8u;
        }
        writeValue(bytes, at, value, width, bigEndian);
        break;
    }
    case MutationKind::Splice: {
        const size_t from = random.below(size);
        const size_t length = 1 + random.below(std::min<size_t>(size - from, 256));
        const QByteArray block = bytes.mid(qsizetype(from), qsizetype(length));
        const size_t to = random.below(size);
        if (random.below(2) == 0)
            bytes.insert(qsizetype(to), block);
        else
            bytes.replace(qsizetype(to), std::min(qsizetype(length), qsizetype(size - to)), block);
        break;
    }
    }
    return bytes;
}

void RunMutants(const QString& fixtureName, const QByteArray& fixture, int count, uint64_t baseSeed,
                const std::function<void(const uint8_t* data, size_t size)>& parse)
{
    installCrashReport();
    uint64_t first = baseSeed;
    uint64_t last = baseSeed + uint64_t(count);
    if (const char* replay = std::getenv("ZENTROVO_MUTANT_SEED"); replay != nullptr && *replay != '\0') {
        first = std::strtoull(replay, nullptr, 0);
        last = first + 1;
    }
    const std::string name = fixtureName.toStdString();
    for (uint64_t seed = first; seed < last; ++seed) {
        MutationKind kind {};
        const QByteArray mutant = Mutate(fixture, seed, &kind);
        std::snprintf(gCurrent, sizeof gCurrent, "\nMutant that failed: %s, seed %llu (%s); replay with "
                      "ZENTROVO_MUTANT_SEED=%llu\n", name.c_str(), static_cast<unsigned long long>(seed),
                      kindName(kind), static_cast<unsigned long long>(seed));
        SCOPED_TRACE(gCurrent);
        // A copy of exactly the mutant's size, so that reading one byte past
        // it is caught.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[size_t(std::max<qsizetype>(mutant.size(), 1))]);
        std::memcpy(exact.get(), mutant.constData(), size_t(mutant.size()));
        parse(exact.get(), size_t(mutant.size()));
        if (::testing::Test::HasFatalFailure())
            break;
    }
    gCurrent[0] = '\0';
}

} // namespace zt::test
