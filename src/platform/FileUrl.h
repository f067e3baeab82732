#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The file:// URL of an absolute path, every byte of the name kept: bytes
// outside the unreserved set are percent-encoded, "/" stays. Valid ASCII for
// desktop entries and for programs that take URLs.
namespace platform {

QByteArray fileUrl(const QString& path);

// The path an encoded file:// URL names on this machine (no host, or
// "localhost"), its percent-encoded bytes taken as they are, so a name that
// is not UTF-8 comes back as the very name on the disk. "" for any other
// URL. What a file manager drops carries such URLs.
QString pathFromFileUrl(QByteArrayView url);

} // namespace platform
