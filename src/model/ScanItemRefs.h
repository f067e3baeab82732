#pragma once

#include <QString>

#include <cstdint>

// The records a scan item owns when its file is not a plain file in a
// folder: a symbolic link, an object on a portable device, an entry inside an
// archive.

// Which file of its file system a path names: the device and inode numbers,
// and how many names the file has. Zero when not known (archive entries,
// portable-device objects). For a link, those of its final target.
struct TFileIdentity {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    uint32_t Links = 0;

    // The file has further names (hard links): each name is a file of its own
    // to the scan, grouped with the others when they compare equal.
    bool IsHardLink() const { return Links > 1; }
    // Both paths reach one and the same name of one file (a followed link, a
    // bind mount): such items are never paired, since removing one removes
    // the other's content.
    bool IsSameFile(const TFileIdentity& other) const
    {
        return Inode != 0 && Device == other.Device && Inode == other.Inode && !IsHardLink();
    }
};

// A link's final target.
struct TItemLink {
    uint64_t TargetSize = 0;
    QString TargetPath;
    // The target's last-write time: the content's, where the link's own time
    // says nothing of it.
    uint64_t TargetLastWrite = 0;
};

// Status of a local copy made for analysis: not made yet, made (or found in
// place), failed. It moves once from 0 and never back.
enum : uint8_t {
    kCopyNotYet = 0,
    kCopyDone = 1,
    kCopyFailed = 255,
};

// An object on a portable device.
struct TWpdItemRef {
    QString DeviceName;
    QString ObjectId;
    QString ObjectPath;
    uint8_t CopyStatus = kCopyNotYet;
};

// An entry inside an archive. The item's folder text starts with the
// archive's own path, `PathLength` characters long.
struct TArchiveItemRef {
    uint16_t PathLength = 0;
    uint8_t ExtractStatus = kCopyNotYet;
    uint8_t Kind = 0;
};
