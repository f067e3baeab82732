#pragma once

#include "support/ChildProcess.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

// Small trees of files, folders and links for the tests of listings and
// deletions. Paths are the test's own (plain UTF-8 names).
namespace zt::test {

inline void makeFolder(const QString& path)
{
    ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString();
}

inline void makeFile(const QString& path, const QByteArray& data = "x", mode_t mode = 0644)
{
    QDir().mkpath(path.left(path.lastIndexOf(u'/')));
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY | O_TRUNC, mode);
    ASSERT_GE(fd, 0) << path.toStdString();
    ASSERT_EQ(::write(fd, data.constData(), size_t(data.size())), data.size());
    ::close(fd);
}

// The whole file, or "<missing>" when it cannot be opened, so that a missing
// file never passes for an empty one.
inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void makeLink(const QString& target, const QString& link)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0)
        << link.toStdString();
}

// The entry itself exists (a dangling link too).
inline bool entryExists(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

inline void setWriteTime(const QString& path, time_t seconds)
{
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Every entry below the folder, relative to it, sorted; links not followed.
inline QStringList treeOf(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries.append(it.next().mid(folder.size() + 1));
    entries.sort();
    return entries;
}

inline QByteArray sha256Of(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// What lies at a name, the link itself when it is one: its kind and rights,
// its identity, size, change times and link text, and for a regular file the
// test may read (up to 16 MiB), the sha256 of its contents. An entry renamed, replaced,
// written, chmod-ed or truncated answers otherwise; a FIFO is never opened.
inline std::string entryFingerprint(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0)
        return "<nothing>";
    QString fingerprint = QStringLiteral("mode %1 inode %2:%3 owner %4 size %5 mtime %6.%7 ctime %8.%9")
                              .arg(st.st_mode, 0, 8)
                              .arg(st.st_dev)
                              .arg(st.st_ino)
                              .arg(st.st_uid)
                              .arg(st.st_size)
                              .arg(st.st_mtim.tv_sec)
                              .arg(st.st_mtim.tv_nsec)
                              .arg(st.st_ctim.tv_sec)
                              .arg(st.st_ctim.tv_nsec);
    if (S_ISLNK(st.st_mode)) {
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(name.constData(), target.data(), size_t(target.size()));
        fingerprint += QStringLiteral(" link ") + QFile::decodeName(target.left(length < 0 ? 0 : qsizetype(length)));
    }
    if (S_ISREG(st.st_mode) && st.st_size <= (16 << 20)) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            fingerprint += QStringLiteral(" sha256 ") + QString::fromLatin1(sha256Of(file.readAll()));
    }
    return fingerprint.toStdString();
}

// The sha256 of every regular file below the folders (links not followed, the
// trash's info files left out), with how many files hold it: the census taken
// before and after a job.
inline QMap<QByteArray, int> sha256Census(const QStringList& folders)
{
    QMap<QByteArray, int> census;
    for (const QString& folder : folders) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.endsWith(QLatin1String(".trashinfo")))
                ++census[sha256Of(readFile(path))];
        }
    }
    return census;
}

// Runs `body` where folder permissions hold. Root may write anywhere, so
// there `body` runs in a child process (support/ChildProcess.h) that hands
// its own trees to an unprivileged user and becomes that user; its answer
// must fit in 0..255. What `body` changes happens in the child's trees only:
// the checks of them belong in `body`, which answers kChecksFailed when one
// failed (see answerUnlessFailed), and a tree outside the temporary folder is
// `body`'s to remove.
inline int withoutPrivileges(const QStringList& trees, const std::function<int()>& body)
{
    if (::geteuid() != 0)
        return body();
    return runInChild([&] {
        constexpr uid_t kNobody = 65534;
        for (const QString& tree : trees) {
            const QByteArray top = QFile::encodeName(tree);
            ::chmod(top.constData(), 0755);
            ::lchown(top.constData(), kNobody, kNobody);
            QDirIterator it(tree, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                            QDirIterator::Subdirectories);
            while (it.hasNext())
                ::lchown(QFile::encodeName(it.next()).constData(), kNobody, kNobody);
        }
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            return 254;
        return body() & 0xFF;
    });
}

inline int withoutPrivileges(const QString& home, const std::function<int()>& body)
{
    return withoutPrivileges(QStringList{home}, body);
}

// What a body run by withoutPrivileges answers when a check it made of its
// tree failed: in a child process its own report of the check is not seen.
constexpr int kChecksFailed = 255;

inline int answerUnlessFailed(int answer)
{
    return ::testing::Test::HasFailure() ? kChecksFailed : answer;
}

} // namespace zt::test
