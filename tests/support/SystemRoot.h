#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <cstdlib>
#include <unistd.h>

namespace zt::test {

// A snapshot tree of tests/data, e.g. "sysroot-debian12".
inline QString testDataPath(const QString& name)
{
    return qEnvironmentVariable("ZENTROVO_TEST_DATA") + QLatin1Char('/') + name;
}

// Points the system root (ZENTROVO_SYSROOT) at `root` for the life of the
// object; the machine's own root afterwards.
class SystemRoot {
public:
    explicit SystemRoot(const QString& root) { ::setenv("ZENTROVO_SYSROOT", QFile::encodeName(root).constData(), 1); }
    ~SystemRoot() { ::unsetenv("ZENTROVO_SYSROOT"); }
    SystemRoot(const SystemRoot&) = delete;
    SystemRoot& operator=(const SystemRoot&) = delete;
};

// A small system tree made by the test itself, for the cases a snapshot does
// not show.
class SystemTree {
public:
    QString path() const { return dir_.path(); }

    // Writes `content` to the file at the absolute system path `file`.
    void write(const QString& file, const QByteArray& content) const
    {
        const QString full = dir_.path() + file;
        QDir().mkpath(QFileInfo(full).path());
        QFile out(full);
        if (out.open(QIODevice::WriteOnly))
            out.write(content);
    }

    // Makes `link` (an absolute system path) a link to `target`, written as
    // given (relative targets stay inside the tree).
    void link(const QString& link, const QString& target) const
    {
        const QString full = dir_.path() + link;
        QDir().mkpath(QFileInfo(full).path());
        QFile::link(target, full);
    }

    void folder(const QString& folder) const { QDir().mkpath(dir_.path() + folder); }

private:
    QTemporaryDir dir_;
};

} // namespace zt::test
