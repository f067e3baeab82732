#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace zt::test {

struct ZipEntryRead {
    QByteArray name;
    QByteArray data;
    uint32_t mode = 0; // Unix mode from the external attributes
};

// Reads every entry of a zip through its central directory, inflating the
// deflated ones and checking CRC-32 and sizes; nullopt when anything is off.
std::optional<std::vector<ZipEntryRead>> readZip(const QString& path);

// True when `unzip -t` is installed and accepts the archive; nullopt when
// unzip is missing.
std::optional<bool> unzipAccepts(const QString& path);

} // namespace zt::test
