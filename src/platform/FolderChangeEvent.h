#pragma once

#include <QString>

#include <cstdint>

// An event that becomes signalled when an entry of one folder is created,
// deleted, renamed, written or changes its attributes: an inotify descriptor
// that poll() finds readable until `reset`.
namespace platform {

class FolderChangeEvent {
public:
    FolderChangeEvent() = default;
    ~FolderChangeEvent();
    FolderChangeEvent(const FolderChangeEvent&) = delete;
    FolderChangeEvent& operator=(const FolderChangeEvent&) = delete;

    // Starts watching the folder (links followed). Answers 0 or a Windows
    // error code; the event then has no descriptor.
    uint32_t open(const QString& folder);
    void close();

    // -1 before a successful open.
    int fd() const { return m_fd; }
    // Forgets the changes seen so far. Never blocks.
    void reset();

private:
    int m_fd = -1;
};

} // namespace platform
