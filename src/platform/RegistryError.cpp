/*
 * Keeps the message both as a QString and as UTF-8 bytes for what().
 */
#include "platform/RegistryError.h"

RegistryError::RegistryError(const QString& message)
    : message_(message)
    , utf8_(message.toStdString())
{
}

const char* RegistryError::what() const noexcept
{
    return utf8_.c_str();
}
