#pragma once

#include <QString>

// Who owns a file, as the properties of a file show it.
namespace platform {

// "user:group" of the entry itself (a link is not followed); a number
// stands in for an id without a name. "" when the entry cannot be read.
QString fileOwnerText(const QString& path);

} // namespace platform
