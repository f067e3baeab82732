#pragma once

#include <QByteArray>
#include <QString>

// The mark of one running instance: a file of the program's own held with an
// exclusive flock for as long as the object lives. The kernel drops the lock
// when its holder ends, however it ends, so only a running holder keeps
// another start out. A file left behind, empty or holding anything, is taken
// over; a link (symbolic or hard), a file of another user or an entry of
// another kind at the name is removed, never followed or written, and the
// file is made anew, so nothing the user keeps is ever written.
namespace platform {

// 0 once `fd` holds an exclusive flock, else the errno (EWOULDBLOCK when
// another holder keeps it).
int tryLockExclusive(int fd);

class InstanceLock {
public:
    enum class Outcome { Held, HeldByAnother, Failed };

    InstanceLock() = default;
    ~InstanceLock() { release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock at `path` without waiting. After a failure `error` is
    // the errno that stopped it.
    Outcome take(const QString& path);
    int error() const { return error_; }
    bool held() const { return fd_ >= 0; }

    // Removes the file while it is still held, so that the name never
    // outlives the run, then lets the lock go.
    void release();

private:
    QByteArray path_;
    int fd_ = -1;
    int error_ = 0;
};

} // namespace platform
