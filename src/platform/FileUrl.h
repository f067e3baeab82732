#pragma once

#include <QByteArray>
#include <QString>

// The file:// URL of an absolute path, every byte of the name kept: bytes
// outside the unreserved set are percent-encoded, "/" stays. Valid ASCII for
// desktop entries and for programs that take URLs.
namespace platform {

QByteArray fileUrl(const QString& path);

} // namespace platform
