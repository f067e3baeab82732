#pragma once

#include <QString>

#include <exception>
#include <string>

// What the registry raises: a value that is missing or of another type, a
// write without a key or without write access, a save that did not reach the
// disk. The message names the value or the file concerned.
class RegistryError : public std::exception {
public:
    explicit RegistryError(const QString& message);

    const char* what() const noexcept override;
    const QString& message() const { return message_; }

private:
    QString message_;
    std::string utf8_;
};
