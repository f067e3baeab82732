#pragma once

#include <QString>

// A yes-or-no mark kept as the one byte of a file of its own and rewritten in
// place: once the file holds its byte, changing the mark takes no free space,
// so a full disk that refuses every other save still takes it. The file is
// kept open from `open` to the object's end.
namespace platform {

class InPlaceMark {
public:
    // Unknown: no file could be made, or it holds no mark (a file of another
    // kind, another name or owner, an empty or foreign one).
    enum class State { Unknown, Set, Clear };

    InPlaceMark() = default;
    ~InPlaceMark();
    InPlaceMark(const InPlaceMark&) = delete;
    InPlaceMark& operator=(const InPlaceMark&) = delete;

    // Opens the file at `path`, making it when missing, and answers the mark
    // it holds. A link or an entry that is no plain file of the user's own is
    // never written: the mark is then Unknown for the object's whole life.
    State open(const QString& path);

    // Writes the mark through to the disk. False when it could not be
    // written: the file then holds no mark, rather than an old one.
    bool write(bool set);

private:
    int fd_ = -1;
};

} // namespace platform
