#pragma once

// A temporary folder for tests that make names which are no UTF-8. Such a
// name cannot be spelled as text, so QTemporaryDir's own removal skips it
// and leaves the folder behind; this one removes by bytes.

#include <QFile>
#include <QTemporaryDir>

#include <filesystem>
#include <set>
#include <string>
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

// Every name below `root` (given as its bytes), as the bytes the disk holds:
// what a test compares to see that nothing was made or taken away.
inline std::set<std::string> NamesBelow(const QByteArray& root)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root.toStdString()))
        names.insert(entry.path().native());
    return names;
}

} // namespace zt::test
