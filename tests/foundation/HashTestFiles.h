#pragma once

// Files for the reader and hasher tests: deterministic content, and sparse
// large files that cost almost nothing on disk.

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

namespace zt::test {

// Pseudo-random bytes, the same for the same seed.
inline QByteArray patternBytes(qsizetype size, uint64_t seed = 1)
{
    QByteArray data(size, Qt::Uninitialized);
    uint64_t x = seed * 0x9E3779B97F4A7C15ULL + 1;
    for (qsizetype i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        data[i] = char(x >> 24);
    }
    return data;
}

inline void writeBytes(const QString& path, const QByteArray& data)
{
    const int fd = ::open(path.toUtf8().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    ASSERT_EQ(::write(fd, data.constData(), size_t(data.size())), ssize_t(data.size()));
    ::close(fd);
}

// A hole of `size` bytes with the 8-byte offset written every `markEvery`
// bytes (at +100), so any span read at a wrong place hashes differently.
inline void writeSparse(const QString& path, uint64_t size, uint64_t markEvery)
{
    const int fd = ::open(path.toUtf8().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    ASSERT_EQ(::ftruncate(fd, off_t(size)), 0);
    for (uint64_t at = 100; at + 8 <= size; at += markEvery)
        ASSERT_EQ(::pwrite(fd, &at, 8, off_t(at)), 8);
    ::close(fd);
}

inline QByteArray readSpan(const QString& path, uint64_t from, uint64_t to)
{
    QByteArray data(qsizetype(to - from), Qt::Uninitialized);
    const int fd = ::open(path.toUtf8().constData(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::pread(fd, data.data(), size_t(data.size()), off_t(from)), ssize_t(data.size()));
    ::close(fd);
    return data;
}

} // namespace zt::test
