/*
 * Helpers shared by the decode tests: reading fixtures from the test data, running external tools,
 * and reading or writing single pixels of a TBitmapEx. The pixel helpers address memory through
 * the bitmap's cache (ScanBase, RowStride, MaxY, BytesPerPixel), with y counted from the top while
 * rows lie bottom-up. The bitmap's cache must be current for the given size and format before they
 * are used; they check no bounds.
 */
#pragma once

#include "decode/BitmapEx.h"
#include "support/SystemRoot.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace decodetest {

inline QByteArray fixture(const QString& name)
{
    QFile file(zt::test::testDataPath(QStringLiteral("decode/") + name));
    // A failed open is recorded as a test failure, but the function still returns whatever readAll
    // gives.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

inline const uint8_t* bytesOf(const QByteArray& bytes)
{
    return reinterpret_cast<const uint8_t*>(bytes.constData());
}

// The standard output of a tool the setup script installs; the test is
// skipped when the tool is missing.
inline QByteArray runTool(const QString& tool, const QStringList& arguments, bool* found = nullptr)
{
    const QString path = QStandardPaths::findExecutable(tool);
    // found is set before the early return, so callers can skip the test when the tool is missing.
    if (found != nullptr)
        *found = !path.isEmpty();
    if (path.isEmpty())
        return {};
    QProcess process;
    process.start(path, arguments);
    // Waits up to 60 seconds. A timeout or a nonzero exit is recorded, and the output is still
    // returned.
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

// A bitmap of the format with each pixel's bytes set from (x, y).
inline void fillPattern(TBitmapEx& bitmap, TPixelFormat format, int width, int height)
{
    bitmap.SetSize(0, 0);
    bitmap.SetPixelFormat(format);
    bitmap.SetSize(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = bitmap.ScanBase + size_t(bitmap.MaxY - y) * size_t(bitmap.RowStride) +
                         size_t(x) * size_t(bitmap.BytesPerPixel);
            for (int i = 0; i < bitmap.BytesPerPixel; ++i)
                p[i] = uint8_t(x * 16 + y * 3 + i);
        }
}

inline std::vector<uint8_t> pixelAt(const TBitmapEx& bitmap, int x, int y)
{
    const uint8_t* p =
        bitmap.ScanBase + size_t(bitmap.MaxY - y) * size_t(bitmap.RowStride) + size_t(x) * size_t(bitmap.BytesPerPixel);
    return std::vector<uint8_t>(p, p + bitmap.BytesPerPixel);
}

inline void setPixel(TBitmapEx& bitmap, int x, int y, std::vector<uint8_t> bytes)
{
    uint8_t* p = bitmap.ScanBase + size_t(bitmap.MaxY - y) * size_t(bitmap.RowStride) + size_t(x) * size_t(bitmap.BytesPerPixel);
    // Writes as many bytes as given, whatever the bitmap's BytesPerPixel is.
    std::copy(bytes.begin(), bytes.end(), p);
}

} // namespace decodetest
