#pragma once

// Puts a test's own answer in place of the no-replace rename system call of
// the file operations, for the life of the object: refusing it (EINVAL to
// force the link()+unlink() fall-back, EACCES where running as root ignores
// permissions) or watching each call. Header-only; main thread tests only.

#include "platform/FileCopy.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>

namespace zt::test {

class ScopedRenameCall {
public:
    // `answer` gives an errno value, or kSystemCall to let the system rename.
    static constexpr int kSystemCall = -1;
    using TAnswer = std::function<int(const char* from, const char* to)>;

    explicit ScopedRenameCall(TAnswer answer)
    {
        current() = std::move(answer);
        platform::setRenameNoReplaceCall(&call);
    }
    ~ScopedRenameCall()
    {
        platform::setRenameNoReplaceCall(nullptr);
        current() = nullptr;
    }
    ScopedRenameCall(const ScopedRenameCall&) = delete;
    ScopedRenameCall& operator=(const ScopedRenameCall&) = delete;

    static TAnswer Refusing(int err)
    {
        return [err](const char*, const char*) { return err; };
    }

private:
    static TAnswer& current()
    {
        static TAnswer answer;
        return answer;
    }
    static int call(const char* from, const char* to)
    {
        const int answer = current() ? current()(from, to) : kSystemCall;
        if (answer != kSystemCall)
            return answer;
        return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0 ? 0 : errno;
    }
};

} // namespace zt::test
