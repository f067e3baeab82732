#pragma once

#include "platform/FileFacts.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// The steps the folder walks share: opening a folder met in another, and
// what a folder that cannot be opened answers.
namespace platform {

bool isDotOrDotDot(const char* name);

// The whole path of the entry `name` of the folder `folder`.
QString joinPath(const QString& folder, const QByteArray& name);

// The folder `name` of the open folder `dirFd`, for listing; never through
// a link. -1 with errno set when it cannot be opened.
int openChildFolder(int dirFd, const char* name);

// A folder that cannot be opened for listing: a missing one is a missing
// path (3), as a search in it would report, whatever holds it.
uint32_t openFolderError(int err, const QString& path);

// A folder, or a link to one: the entry `name` of the open folder `dirFd`
// with these facts of its own.
bool isFolderEntry(int dirFd, const QByteArray& name, const FileFacts& facts);

} // namespace platform
