// Content hashes over page-cached data, single-threaded, as one worker of the
// identical-files search runs them:
// - MB/s of each algorithm over a 1 GiB file hashed whole (the first block,
//   then the rest continued from it), and of the sampled hash;
// - files/s of the first-block hash over 100,000 small files (512 B-8 KiB);
// - `xxhsum -H3` on the same data beside them.
// The data goes to a fresh folder below $TMPDIR (or the folder given as the
// first argument) and is deleted at the end.

#include "foundation/ContentHash.h"
#include "foundation/HashSettings.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint64_t kLargeSize = uint64_t(1) << 30;
constexpr int kSmallFiles = 100000;
constexpr int kFilesPerFolder = 1000;
constexpr int kRounds = 3;

struct Algo {
    int32_t setting;
    const char* name;
};
constexpr Algo kAlgos[] = {{1, "CRC-32"}, {2, "CRC-64"}, {3, "MurmurHash3"}, {4, "XXH3-64"}};

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void fill(std::vector<char>& buffer, uint64_t& x)
{
    for (char& c : buffer) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = char(x >> 24);
    }
}

void writeFile(const std::string& path, const std::vector<char>& data, size_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, data.data(), size) != ssize_t(size)) {
        std::perror(path.c_str());
        std::exit(1);
    }
    ::close(fd);
}

// Reads a file once so the measured runs find it in the page cache.
void warm(const std::string& path)
{
    std::vector<char> buffer(1 << 20);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd >= 0 && ::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
}

// Best wall time of `rounds` runs of xxhsum -H3 over `files`, in batches
// that fit a command line.
double xxhsumSeconds(const QString& xxhsum, const QStringList& files)
{
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = std::chrono::steady_clock::now();
        for (qsizetype from = 0; from < files.size(); from += 5000) {
            QProcess process;
            process.setStandardOutputFile(QProcess::nullDevice());
            process.start(xxhsum, QStringList{"-H3"} + files.mid(from, 5000));
            if (!process.waitForFinished(-1) || process.exitCode() != 0) {
                std::fprintf(stderr, "xxhsum failed\n");
                return 0;
            }
        }
        best = std::min(best, seconds(start));
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(argc > 1 ? argv[1] : (tmp != nullptr ? tmp : "/tmp")) + "/zentrovo-bench-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    std::printf("data in %s\n", folder.c_str());

    // The data.
    uint64_t x = 0x9E3779B97F4A7C15ULL;
    const std::string large = folder + "/large.bin";
    {
        std::vector<char> block(64 << 20);
        const int fd = ::open(large.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        for (uint64_t done = 0; done < kLargeSize; done += block.size()) {
            fill(block, x);
            if (::write(fd, block.data(), block.size()) != ssize_t(block.size())) {
                std::perror("write");
                return 1;
            }
        }
        ::close(fd);
    }
    warm(large);

    std::vector<std::string> small;
    std::vector<uint64_t> smallSizes;
    {
        std::vector<char> data(8192);
        for (int i = 0; i < kSmallFiles; ++i) {
            if (i % kFilesPerFolder == 0)
                ::mkdir((folder + "/d" + std::to_string(i / kFilesPerFolder)).c_str(), 0755);
            fill(data, x);
            const size_t size = 512 + size_t(x % (8192 - 512));
            small.push_back(folder + "/d" + std::to_string(i / kFilesPerFolder) + "/f" + std::to_string(i));
            smallSizes.push_back(size);
            writeFile(small.back(), data, size);
        }
    }
    QStringList smallNames;
    for (const std::string& s : small)
        smallNames << QString::fromStdString(s);
    const QString largeName = QString::fromStdString(large);

    // Our hashes.
    std::printf("\n%-12s %12s %12s %16s\n", "algorithm", "whole MB/s", "sampled MB/s", "first block f/s");
    for (const Algo& algo : kAlgos) {
        THashSettings settings;
        settings.HashAlgo = algo.setting;
        double whole = 1e30;
        double sampled = 1e30;
        double firstBlocks = 1e30;
        for (int round = 0; round < kRounds; ++round) {
            auto start = std::chrono::steady_clock::now();
            const uint64_t first = *HashFirstBlock(largeName, kLargeSize, settings, nullptr);
            HashWholeFile(largeName, kLargeSize, first, settings, nullptr);
            whole = std::min(whole, seconds(start));

            start = std::chrono::steady_clock::now();
            HashSampled(largeName, kLargeSize, first, settings, nullptr);
            sampled = std::min(sampled, seconds(start));

            start = std::chrono::steady_clock::now();
            for (int i = 0; i < kSmallFiles; ++i)
                HashFirstBlock(smallNames[i], smallSizes[size_t(i)], settings, nullptr);
            firstBlocks = std::min(firstBlocks, seconds(start));
        }
        std::printf("%-12s %12.0f %12.0f %16.0f\n", algo.name, kLargeSize / 1e6 / whole, kLargeSize / 1e6 / sampled,
                    kSmallFiles / firstBlocks);
    }
    std::printf("(the sampled hash skips gaps only with XXH3-64; its MB/s counts the whole file's size)\n");

    // The reference tool on the same data.
    const QString xxhsum = QStandardPaths::findExecutable("xxhsum");
    if (xxhsum.isEmpty()) {
        std::printf("\nxxhsum not found (package xxhash)\n");
    } else {
        const double largeSeconds = xxhsumSeconds(xxhsum, {largeName});
        const double smallSeconds = xxhsumSeconds(xxhsum, smallNames);
        std::printf("\n%-12s %12.0f %12s %16.0f\n", "xxhsum -H3", kLargeSize / 1e6 / largeSeconds, "-",
                    kSmallFiles / smallSeconds);
        std::printf("(xxhsum reads each small file whole, up to 8 KiB, and starts one process per 5,000 files)\n");
    }

    // Clean up.
    for (const std::string& s : small)
        ::unlink(s.c_str());
    for (int d = 0; d < kSmallFiles / kFilesPerFolder; ++d)
        ::rmdir((folder + "/d" + std::to_string(d)).c_str());
    ::unlink(large.c_str());
    ::rmdir(folder.c_str());
    return 0;
}
