#pragma once

#include "foundation/LibGenFindData.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// A file's size, times and identity in one call.

// The size of the entry itself (a folder and a link count 0), or -1. The
// attribute data and the three times describe the entry itself too (a link
// shows the reparse-point bit); the handle information describes what the
// path leads to (a link's target), and asking for it fails on a dangling
// link. Each output is written only when given; `errorCode` gets 0 or the
// Windows code of the first step that failed, and the size is then -1.
int64_t GetFileInfo(const QString& path, WIN32_FILE_ATTRIBUTE_DATA* data = nullptr,
                    BY_HANDLE_FILE_INFORMATION* handleInfo = nullptr, platform::FileTime* creationTime = nullptr,
                    platform::FileTime* lastWriteTime = nullptr, platform::FileTime* lastAccessTime = nullptr,
                    uint32_t* errorCode = nullptr);

// Appends to every item the separator and the file's size in decimal, or the
// separator, "Error=" and the Windows error code when the size cannot be read.
void AppendFileSizes(QStringList& paths, const QString& separator);

// Whether the file carries an embedded code signature. Linux programs carry
// none that the program could test: always -1, "not applicable".
int IsFileSigned(const QString& path);
