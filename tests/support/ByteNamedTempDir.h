#pragma once

// A temporary folder for tests that make names which are no UTF-8. Such a
// name cannot be spelled as text, so QTemporaryDir's own removal skips it
// and leaves the folder behind; this one removes by bytes.

#include <QFile>
#include <QTemporaryDir>

#include <filesystem>
#include <system_error>

namespace zt::test {

class ByteNamedTempDir {
public:
    ByteNamedTempDir() = default;
    ~ByteNamedTempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(QFile::encodeName(dir_.path()).toStdString(), ignored);
    }
    ByteNamedTempDir(const ByteNamedTempDir&) = delete;
    ByteNamedTempDir& operator=(const ByteNamedTempDir&) = delete;

    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

} // namespace zt::test
