#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// A picture the platform's image classes could not read or write: a
// malformed or truncated file, an unknown format, a file that cannot be
// opened. The message says what failed, for the log.
class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const std::string& message)
        : std::runtime_error(message)
    {
    }
};

} // namespace platform
